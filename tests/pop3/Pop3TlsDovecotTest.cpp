// CPop3Client over TLS against a real Dovecot, started by tests/fixtures/with-dovecot.sh
// --tls: its pop3s port shows a valid certificate on 127.0.0.1, an expired one on
// 127.0.0.2, one for another host on 127.0.0.3, one from an untrusted authority on
// 127.0.0.4, one not yet valid on 127.0.0.6, one named by its common name alone on
// 127.0.0.7 and one for 127.0.0.8 alone on 127.0.0.8. The test authority is trusted for
// this run alone: OpenSSL takes the fixture's SSL_CERT_FILE as its roots; under Wine
// TrustedRoot_win32.cpp adds it to the current user's roots in a prefix made for the
// run (tests/fixtures/with-private-wineprefix.sh).
#include "mailcheck/Pop3Client.h"
#include "tests/pop3/Pop3ClientTestAccess.h"

#include "tests/pop3/DovecotMailbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace afx;

namespace {

using pop3test::DovecotMailbox;
using pop3test::Env;
using pop3test::FixturePath;

using Probe = mailcheck::Pop3ClientTestAccess;

class DovecotTls : public DovecotMailbox {
protected:
    void SetUp() override {
        DovecotMailbox::SetUp();
        m_tlsPort = Env("MOBRIK_DOVECOT_POP3S_PORT");
        ASSERT_FALSE(m_tlsPort.empty()) << "run under tests/fixtures/with-dovecot.sh --tls";
    }

    std::string Pop3s(const std::string& host) const { return "pop3s://" + host + ":" + m_tlsPort; }

    // Dovecot's log lines about connections to one of its addresses, once the first
    // of them has been written (the login process writes it as the connection ends).
    static std::vector<std::string> LogLinesFor(const std::string& address) {
        const std::string local = "lip=" + address + ",";
        std::vector<std::string> lines;
        for (int i = 0; i < 100 && lines.empty(); ++i) {
            if (i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::ifstream log(FixturePath("MOBRIK_DOVECOT_LOG"));
            for (std::string line; std::getline(log, line);)
                if (line.find(local) != std::string::npos)
                    lines.push_back(line);
        }
        return lines;
    }

    std::string m_tlsPort;
};

TEST_F(DovecotTls, TrustedCertificateChecksTheMailbox) {
    Deliver();
    Deliver();
    for (const char* host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        Probe client;
        client.SetServer(Pop3s(host).c_str(), 110);
        client.SetCredentials(m_user.c_str(), m_password.c_str());
        ASSERT_EQ(client.Connect(), TRUE) << client.GetError().GetString();
        EXPECT_TRUE(client.Secure());
        EXPECT_EQ(client.Stat(), 2);
        EXPECT_EQ(client.Quit(), TRUE);
        EXPECT_EQ(client.GetFailure(), mailcheck::Pop3Failure::None);
    }
    // Dovecot saw the logins over TLS.
    bool loggedInOverTls = false;
    for (const std::string& line : LogLinesFor("127.0.0.1"))
        loggedInOverTls |= line.find("Login: user=<" + m_user + ">") != std::string::npos &&
                           line.find(", TLS") != std::string::npos;
    EXPECT_TRUE(loggedInOverTls);
}

TEST_F(DovecotTls, StepsAndTextsStayTheSameOverTls) {
    Probe client;
    client.SetServer(Pop3s("127.0.0.1").c_str(), 110);
    client.SetCredentials(m_user.c_str(), "not the password");
    EXPECT_EQ(client.Connect(), FALSE);
    EXPECT_EQ(client.GetFailure(), mailcheck::Pop3Failure::PassRefused);
    EXPECT_FALSE(client.SocketOpen());
    EXPECT_EQ(client.Stat(), -1);
    EXPECT_EQ(client.Quit(), TRUE);
}

TEST_F(DovecotTls, RefusedCertificateSendsNoAccount) {
    struct Case {
        const char* address;
        TlsFailure reason;
    };
    const Case cases[] = {
        {"127.0.0.2", TlsFailure::Expired},
        {"127.0.0.3", TlsFailure::OtherName},
        {"127.0.0.4", TlsFailure::UntrustedAuthority},
        {"127.0.0.6", TlsFailure::NotYetValid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        Probe client;
        client.SetServer(Pop3s(c.address).c_str(), 110);
        client.SetCredentials(m_user.c_str(), m_password.c_str());
        EXPECT_EQ(client.Connect(), FALSE);
        EXPECT_EQ(client.GetFailure(), mailcheck::Pop3Failure::TlsFailed);
        EXPECT_EQ(client.GetTlsFailure(), c.reason);
        EXPECT_FALSE(client.SocketOpen());
        EXPECT_FALSE(client.Secure());
        EXPECT_EQ(client.Stat(), -1);
        EXPECT_EQ(client.Quit(), TRUE);
        // The connection ended with no login tried (in the handshake, or right after it
        // where the certificate is checked once the handshake is done).
        const std::vector<std::string> lines = LogLinesFor(c.address);
        ASSERT_FALSE(lines.empty());
        for (const std::string& line : lines) {
            EXPECT_NE(line.find("(no auth attempts"), std::string::npos) << line;
            EXPECT_EQ(line.find("user=<" + m_user + ">"), std::string::npos) << line;
        }
    }
}

TEST_F(DovecotTls, CertificateMustNameTheServer) {
    // The socket layer alone: connected to one address, the certificate checked for
    // another name, so that names other than localhost can be tried.
    struct Case {
        const char* address; // where the socket connects
        const char* name;    // what StartTls checks the certificate for
        bool accepted;
    };
    const Case cases[] = {
        {"127.0.0.1", "localhost", true},
        {"127.0.0.1", "LocalHost", true}, // names compare without case
        {"127.0.0.1", "127.0.0.1", true},
        {"127.0.0.1", "127.1", true}, // the same address, as the socket reads it
        {"127.0.0.1", "127.0.0.2", false},
        {"127.0.0.1", "www.localhost", false},
        {"127.0.0.1", "localhost.example.org", false},
        {"127.0.0.3", "mail.example.org", true},
        {"127.0.0.3", "localhost", false},
        {"127.0.0.3", "example.org", false},
        {"127.0.0.3", "pop.mail.example.org", false},
        {"127.0.0.3", "127.0.0.3", false},
        {"127.0.0.2", "localhost", false}, // expired
        {"127.0.0.4", "localhost", false}, // untrusted authority
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.address) + " as " + c.name);
        CSocket socket;
        ASSERT_TRUE(socket.Create());
        ASSERT_TRUE(socket.Connect(c.address, static_cast<UINT>(std::stoi(m_tlsPort))));
        socket.StartDeadline();
        EXPECT_EQ(socket.StartTls(c.name), c.accepted ? TRUE : FALSE);
        EXPECT_EQ(socket.IsOpen(), c.accepted ? TRUE : FALSE);
        EXPECT_EQ(socket.IsSecure(), c.accepted ? TRUE : FALSE);
        // Once accepted, Receive carries the server's greeting out of TLS records; once
        // refused, the socket is closed and carries nothing.
        char greeting[64] = {};
        const int received = socket.Receive(greeting, sizeof greeting - 1);
        if (c.accepted) {
            EXPECT_EQ(std::string(greeting).substr(0, 4), "+OK ") << received;
        } else {
            EXPECT_EQ(received, SOCKET_ERROR);
            EXPECT_EQ(socket.Send("USER x\r\n", 8), SOCKET_ERROR);
        }
    }
}

TEST_F(DovecotTls, PlainPortFailsAtOnce) {
    // Dovecot's plain POP3 port, which greets in the clear and then waits.
    Probe client;
    client.SetServer(("pop3s://127.0.0.1:" + std::to_string(m_port)).c_str(), 110);
    client.SetCredentials(m_user.c_str(), m_password.c_str());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.Connect(), FALSE);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(elapsed, std::chrono::seconds(2)) << "not at the step's bound of 15 s";
    EXPECT_EQ(client.GetFailure(), mailcheck::Pop3Failure::TlsFailed);
    EXPECT_EQ(client.GetTlsFailure(), TlsFailure::NotTls);
    EXPECT_FALSE(client.SocketOpen());
}

TEST_F(DovecotTls, ACommonNameNamesNoServer) {
    // Only a DNS or IP alternative name names the server, as browsers have it: a
    // common name is never taken in its place, also when no alternative name is left
    // for the name asked for.
    struct Case {
        const char* address;
        const char* name;
        TlsFailure failure;
    };
    const Case cases[] = {
        {"127.0.0.7", "localhost", TlsFailure::OtherName}, // no alternative name at all
        {"127.0.0.7", "127.0.0.7", TlsFailure::OtherName},
        {"127.0.0.8", "localhost", TlsFailure::OtherName}, // an address, and no DNS name
        {"127.0.0.8", "127.0.0.8", TlsFailure::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.address) + " as " + c.name);
        CSocket socket;
        ASSERT_TRUE(socket.Create());
        ASSERT_TRUE(socket.Connect(c.address, static_cast<UINT>(std::stoi(m_tlsPort))));
        socket.StartDeadline();
        EXPECT_EQ(socket.StartTls(c.name), c.failure == TlsFailure::None ? TRUE : FALSE);
        EXPECT_EQ(socket.GetTlsFailure(), c.failure);
        EXPECT_EQ(socket.IsOpen(), c.failure == TlsFailure::None ? TRUE : FALSE);
    }
}

TEST_F(DovecotTls, EachConnectionIsCheckedAnew) {
    // One context serves every connection of the program: what one connection
    // accepted or refused changes nothing for the next, to the same server included.
    struct Case {
        const char* address;
        const char* name;
        TlsFailure failure;
    };
    const Case cases[] = {
        {"127.0.0.1", "localhost", TlsFailure::None},
        {"127.0.0.4", "localhost", TlsFailure::UntrustedAuthority},
        {"127.0.0.1", "localhost", TlsFailure::None},
        {"127.0.0.1", "www.localhost", TlsFailure::OtherName},
        {"127.0.0.1", "127.0.0.1", TlsFailure::None},
        {"127.0.0.1", "127.0.0.2", TlsFailure::OtherName},
        {"127.0.0.4", "localhost", TlsFailure::UntrustedAuthority},
        {"127.0.0.2", "localhost", TlsFailure::Expired},
        {"127.0.0.1", "localhost", TlsFailure::None},
    };
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.address) + " as " + c.name);
            CSocket socket;
            ASSERT_TRUE(socket.Create());
            ASSERT_TRUE(socket.Connect(c.address, static_cast<UINT>(std::stoi(m_tlsPort))));
            socket.StartDeadline();
            EXPECT_EQ(socket.StartTls(c.name), c.failure == TlsFailure::None ? TRUE : FALSE);
            EXPECT_EQ(socket.GetTlsFailure(), c.failure);
        }
    }
}

TEST_F(DovecotTls, RefusesTlsOlderThan12) {
    // The same valid certificate as on 127.0.0.1, from a server that stops at TLS 1.1.
    const std::string port = Env("MOBRIK_OLD_TLS_PORT");
    ASSERT_FALSE(port.empty());
    CSocket socket;
    ASSERT_TRUE(socket.Create());
    ASSERT_TRUE(socket.Connect("127.0.0.5", static_cast<UINT>(std::stoi(port))));
    socket.StartDeadline();
    EXPECT_EQ(socket.StartTls("localhost"), FALSE);
    EXPECT_EQ(socket.GetTlsFailure(), TlsFailure::HandshakeFailed);
    EXPECT_FALSE(socket.IsOpen());
}

} // namespace
