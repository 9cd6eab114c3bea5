// CSocket's TLS against servers that misbehave as no real POP3 server does
// (tests/fixtures/with-tls-peers.sh, tls-peers.py): a certificate whose issuer is
// not sent but named by a URL, and a server that asks to renegotiate. Their
// authority is trusted for this run alone, as that of Pop3TlsDovecotTest.cpp is.
#include "framework/Socket.h"

#include "tests/pop3/DovecotMailbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

namespace {

using namespace afx;
using pop3test::Env;
using pop3test::FixturePath;

constexpr int kStepMs = 3000;

class TlsPeers : public ::testing::Test {
protected:
    static UINT Port(const std::string& name) {
        const std::string port = Env(("MOBRIK_PEER_" + name + "_PORT").c_str());
        EXPECT_FALSE(port.empty()) << "run under tests/fixtures/with-tls-peers.sh";
        return port.empty() ? 0 : static_cast<UINT>(std::stoi(port));
    }

    // What the servers saw, one event a line.
    static std::string Log() {
        std::ifstream in(FixturePath("MOBRIK_PEER_LOG"));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static long long MsSince(std::chrono::steady_clock::time_point start) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start)
            .count();
    }

    // Connected to the server NAME, its step shortened, not yet in TLS.
    static void Open(CSocket& socket, const std::string& name) {
        socket.SetTimeout(kStepMs);
        ASSERT_TRUE(socket.Create());
        ASSERT_TRUE(socket.Connect("127.0.0.1", Port(name)));
        socket.StartDeadline();
    }
};

TEST_F(TlsPeers, IssuerNamedByTheServerIsNeverFetched) {
    // The server sends its own certificate only; its issuer (an intermediate of a
    // trusted root) is named by an AIA URL to a host that never answers, or to one
    // that serves it. The chain is built from what the server sent and the local
    // stores: refused at once, whatever the URL does, as on every build.
    for (const char* name : {"AIA_LEAF_SILENT", "AIA_LEAF_SERVED"}) {
        SCOPED_TRACE(name);
        CSocket socket;
        Open(socket, name);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(socket.StartTls("localhost"), FALSE);
        EXPECT_LT(MsSince(start), kStepMs + 1000);
        EXPECT_EQ(socket.GetTlsFailure(), TlsFailure::UntrustedAuthority);
        EXPECT_FALSE(socket.IsOpen());
    }
    EXPECT_EQ(Log().find("aia-"), std::string::npos) << Log();
}

TEST_F(TlsPeers, RenegotiationIsRefused) {
    // TLS 1.2; after its first line the server asks to renegotiate, with the same
    // certificate or with one from an authority nobody trusts, and sends its second
    // line only once a renegotiation has finished. The request ends the connection.
    for (const char* name : {"RENEGOTIATE_SAME", "RENEGOTIATE_OTHER"}) {
        SCOPED_TRACE(name);
        CSocket socket;
        Open(socket, name);
        ASSERT_EQ(socket.StartTls("localhost"), TRUE);
        std::string received;
        char buffer[256];
        int n = 0;
        socket.StartDeadline();
        const auto start = std::chrono::steady_clock::now();
        while ((n = socket.Receive(buffer, sizeof buffer)) > 0)
            received.append(buffer, static_cast<std::size_t>(n));
        EXPECT_EQ(n, SOCKET_ERROR);
        EXPECT_EQ(received, "+OK before\r\n");
        EXPECT_LT(MsSince(start), kStepMs); // at the request, not at the deadline
    }
    EXPECT_EQ(Log().find("renegotiated"), std::string::npos) << Log();
}

} // namespace
