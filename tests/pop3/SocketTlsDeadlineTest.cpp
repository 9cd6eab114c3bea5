// CSocket's step deadline over TLS against a server that never pauses: an OpenSSL
// server in the test with a certificate made for the run, which the client trusts
// through SSL_CERT_FILE.
#include "framework/Socket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A self-signed certificate for 127.0.0.1 and its key.
struct Identity {
    // Both members are initialised before the constructor body runs, so the body can fill in the
    // certificate and sign it with this key.
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* certificate = X509_new();

    Identity() {
        // The stored version counts from zero, so 2 means X.509 v3, the version that allows the
        // extensions added below.
        X509_set_version(certificate, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
        // The offsets are seconds from now: valid from one hour ago until one hour ahead, so a
        // small clock difference does not matter.
        X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
        X509_set_pubkey(certificate, key);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer and subject are the same name, as a self-signed certificate needs.
        X509_set_issuer_name(certificate, name);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
        // The address goes in as an IP entry, the form in which a certificate names an address
        // rather than a host name. CA:TRUE marks the certificate as an authority, so it can serve
        // as its own trusted root.
        for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                         std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
            // The certificate keeps its own copy of the extension, so this one is freed right
            // after; -1 appends it at the end.
            X509_add_ext(certificate, extension, -1);
            X509_EXTENSION_free(extension);
        }
        // Signing comes last because the signature covers all the fields set above; a change after
        // it would make the signature invalid.
        X509_sign(certificate, key, EVP_sha256());
    }
    ~Identity() {
        X509_free(certificate);
        EVP_PKEY_free(key);
    }
    Identity(const Identity&) = delete;
    Identity& operator=(const Identity&) = delete;
};

// The run's identity, made once.
const Identity& TheIdentity() {
    // The file written by main and the server in the test must use the same certificate, or the
    // client would not trust the server; the static local guarantees that.
    static const Identity identity;
    return identity;
}

// Accepts one TLS client on 127.0.0.1 and sends it the same bytes over and over
// for `ms`, as fast as it takes them.
class StreamingTlsServer {
public:
    // The socket is bound to port 0, so the system picks a free port, and getsockname reads it
    // back. Listening starts before the thread does, so a client can connect as soon as the
    // constructor returns.
    StreamingTlsServer(const Identity& identity, int ms) {
        m_context = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(m_context, identity.certificate);
        SSL_CTX_use_PrivateKey(m_context, identity.key);
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 1);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this, ms] { Run(ms); });
    }
    ~StreamingTlsServer() {
        // The thread uses both the listener and the context, so it has to end before either is
        // released.
        m_thread.join();
        ::close(m_listener);
        SSL_CTX_free(m_context);
    }
    StreamingTlsServer(const StreamingTlsServer&) = delete;
    StreamingTlsServer& operator=(const StreamingTlsServer&) = delete;

    unsigned Port() const { return m_port; }

private:
    void Run(int ms) {
        pollfd entry{m_listener, POLLIN, 0};
        // A plain accept would wait forever if no client came, and the destructor's join with it;
        // after 10 seconds the thread gives up.
        if (::poll(&entry, 1, 10000) != 1)
            return;
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            return;
        timeval bound{10, 0}; // no wait of the server outlasts a broken client by much
        ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
        SSL* ssl = SSL_new(m_context);
        SSL_set_fd(ssl, client);
        if (SSL_accept(ssl) == 1) {
            // 16 KiB is the most plaintext one TLS record holds, so the test's 4096-byte buffer
            // needs at least four receives for each full record.
            const std::string bytes(16 * 1024, '+');
            const auto end = Clock::now() + std::chrono::milliseconds(ms);
            while (Clock::now() < end &&
                   SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size())) > 0) {
            }
        }
        // SSL_set_fd leaves the descriptor with the caller, so freeing the session does not close
        // it.
        SSL_free(ssl);
        ::close(client);
    }

    SSL_CTX* m_context = nullptr;
    int m_listener = -1;
    unsigned m_port = 0;
    std::thread m_thread;
};

TEST(SocketOverTls, ReceiveEndsAtTheDeadlineWhileRecordsKeepComing) {
    constexpr int kStepMs = 300;
    // The server streams for 4000 ms against a step of 300 ms, so an end within the limits checked
    // below cannot come from the stream running out.
    StreamingTlsServer server(TheIdentity(), 4000);
    ASSERT_TRUE(afx::AfxSocketInit());
    afx::CSocket socket;
    socket.SetTimeout(kStepMs);
    ASSERT_TRUE(socket.Create());
    ASSERT_TRUE(socket.Connect("127.0.0.1", server.Port()));
    socket.StartDeadline();
    ASSERT_TRUE(socket.StartTls("127.0.0.1"));
    // The handshake had a step of its own; the deadline starts afresh here so that its time is not
    // taken from the receiving measured next.
    socket.StartDeadline();
    const auto start = Clock::now();
    long long received = 0;
    int n = 0;
    char buffer[4096];
    while ((n = socket.Receive(buffer, sizeof buffer)) > 0) {
        received += n;
        // The pause keeps the reader slower than the server, so further bytes are usually waiting,
        // either in the socket or already decrypted.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    // An orderly close would also end the loop, but with 0; only an error counts as the deadline
    // here.
    EXPECT_EQ(n, afx::SOCKET_ERROR);
    EXPECT_GT(received, 0);
    // With a 300 ms step the accepted range is 250 ms up to, but not including, 800 ms.
    EXPECT_GE(elapsed, kStepMs - 50);
    EXPECT_LT(elapsed, kStepMs + 500);
    socket.Close();
}

} // namespace

// The run's certificate is the only one trusted: written before the first TLS
// connection of the process, which loads the trusted roots.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // mkstemp writes the chosen name over the X's, so this must be a writable array.
    char path[] = "/tmp/mobrik-tls-deadline-XXXXXX";
    const int fd = ::mkstemp(path);
    FILE* file = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
    // The result of fclose counts too, since buffered output may only be written then and the
    // client needs the whole certificate.
    if (!file || PEM_write_X509(file, TheIdentity().certificate) != 1 || std::fclose(file) != 0)
        return 1;
    ::setenv("SSL_CERT_FILE", path, 1);
    const int status = RUN_ALL_TESTS();
    ::unlink(path);
    return status;
}
