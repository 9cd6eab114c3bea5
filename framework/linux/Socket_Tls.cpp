// CSocket's TLS layer on OpenSSL: TLS 1.2 or later, the server's certificate checked
// against the system's trusted roots (OpenSSL's default verify paths) and against
// the server's name (RFC 6125 as RFC 7817 asks: DNS names without partial
// wildcards, a dotted address among the IP addresses; never the common name). The records travel
// through a BIO of our own over the raw socket operations, so that every wait of OpenSSL is one of
// the socket's waits, bounded by its deadline. One client context, with the roots read once, serves
// every connection of the program.
#include "framework/SocketBackend.h"
#include "framework/TlsRecord.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <climits>
#include <memory>

namespace afx {

struct TlsSession {
    int fd = -1;
    const Clock::time_point* deadline = nullptr;
    SSL* ssl = nullptr;
    // A fatal error (or a failed handshake) forbids a close_notify.
    bool sound = false;
    bool anyReceived = false; // the server's first bytes have been looked at
    bool notTls = false;      // ... and could not begin TLS
    bool timedOut = false;    // a wait of the handshake ended at the deadline
};

namespace {

// A failed wait at or past the deadline is a timeout, not an error of the peer.
int NotingTimeout(TlsSession& session, int result) {
    if (result < 0 && Clock::now() >= *session.deadline)
        session.timedOut = true;
    return result;
}

int BioWrite(BIO* bio, const char* bytes, int count) {
    auto* session = static_cast<TlsSession*>(BIO_get_data(bio));
    BIO_clear_retry_flags(bio);
    return NotingTimeout(*session, raw::SendAll(session->fd, bytes, count, 0, *session->deadline));
}

int BioRead(BIO* bio, char* bytes, int count) {
    auto* session = static_cast<TlsSession*>(BIO_get_data(bio));
    BIO_clear_retry_flags(bio);
    const int n =
        NotingTimeout(*session, raw::ReceiveSome(session->fd, bytes, count, 0, *session->deadline));
    if (n > 0 && !session->anyReceived) {
        session->anyReceived = true;
        if (!CanOpenTls(reinterpret_cast<const unsigned char*>(bytes),
                        static_cast<std::size_t>(n))) {
            session->notTls = true;
            return -1;
        }
    }
    return n;
}

long BioControl(BIO* /*bio*/, int command, long /*number*/, void* /*pointer*/) {
    // Every byte is handed to the system at once: there is nothing to flush.
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

int BioCreate(BIO* bio) {
    BIO_set_init(bio, 1);
    return 1;
}

// The BIO type, made once and kept for the life of the process.
const BIO_METHOD* SocketBioMethod() {
    static BIO_METHOD* const method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "mobrik socket");
        if (m && (!BIO_meth_set_write(m, BioWrite) || !BIO_meth_set_read(m, BioRead) ||
                  !BIO_meth_set_ctrl(m, BioControl) || !BIO_meth_set_create(m, BioCreate))) {
            BIO_meth_free(m);
            m = nullptr;
        }
        return m;
    }();
    return method;
}

// A dotted address as the socket reads one (inet_aton: also "127.1"), in the
// canonical form that the certificate's IP address is compared with.
bool AsAddress(const char* name, char (&canonical)[INET_ADDRSTRLEN]) {
    in_addr address{};
    return ::inet_aton(name, &address) != 0 &&
           ::inet_ntop(AF_INET, &address, canonical, sizeof canonical) != nullptr;
}

struct ContextFree {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};

// The client context of every connection, made at the first: TLS 1.2 or later, the
// peer verified against the system's roots (read here, once), no renegotiation (a
// renegotiation could bring another certificate, and POP3 never needs one). Freed
// at exit, before OpenSSL's own clean-up, which the first call registered.
SSL_CTX* ClientContext() {
    static const bool started = OPENSSL_init_ssl(0, nullptr) == 1;
    static const std::unique_ptr<SSL_CTX, ContextFree> context([]() -> SSL_CTX* {
        if (!started)
            return nullptr;
        SSL_CTX* made = SSL_CTX_new(TLS_client_method());
        if (made && SSL_CTX_set_min_proto_version(made, TLS1_2_VERSION) &&
            SSL_CTX_set_default_verify_paths(made)) {
            SSL_CTX_set_verify(made, SSL_VERIFY_PEER, nullptr);
            SSL_CTX_set_options(made, SSL_OP_NO_RENEGOTIATION);
            return made;
        }
        SSL_CTX_free(made);
        return nullptr;
    }());
    return context.get();
}

bool Configure(TlsSession& session, const char* serverName) {
    SSL_CTX* context = ClientContext();
    session.ssl = context ? SSL_new(context) : nullptr;
    if (!session.ssl)
        return false;
    X509_VERIFY_PARAM* param = SSL_get0_param(session.ssl);
    // Only an alternative name names the server, as browsers have it: OpenSSL would
    // fall back to the common name where no DNS name is listed.
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS |
                                               X509_CHECK_FLAG_NEVER_CHECK_SUBJECT);
    char address[INET_ADDRSTRLEN];
    if (AsAddress(serverName, address)) {
        // No SNI for an address (RFC 6066).
        if (!X509_VERIFY_PARAM_set1_ip_asc(param, address))
            return false;
    } else if (!SSL_ctrl(session.ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                         const_cast<char*>(serverName)) || // SSL_set_tlsext_host_name
               !SSL_set1_host(session.ssl, serverName)) {
        return false;
    }
    const BIO_METHOD* method = SocketBioMethod();
    BIO* bio = method ? BIO_new(method) : nullptr;
    if (!bio)
        return false;
    BIO_set_data(bio, &session);
    SSL_set_bio(session.ssl, bio, bio); // the session owns the BIO from here
    return true;
}

void Free(TlsSession* session) {
    SSL_free(session->ssl);
    delete session;
}

// The reason of a failed handshake: what the certificate check found, else what the
// socket saw.
TlsFailure FailureOf(const TlsSession& session) {
    switch (SSL_get_verify_result(session.ssl)) {
    case X509_V_OK:
        break;
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return TlsFailure::Expired;
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return TlsFailure::NotYetValid;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return TlsFailure::OtherName;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_CERT_UNTRUSTED:
        return TlsFailure::UntrustedAuthority;
    default:
        return TlsFailure::BadCertificate;
    }
    if (session.notTls)
        return TlsFailure::NotTls;
    if (session.timedOut)
        return TlsFailure::TimedOut;
    return TlsFailure::HandshakeFailed;
}

// The outcome of a read or write: its count, 0 for the peer's close_notify, else
// -1; a fatal error marks the session unsound.
int Outcome(TlsSession& session, int result) {
    if (result > 0)
        return result;
    const int error = SSL_get_error(session.ssl, result);
    if (error == SSL_ERROR_ZERO_RETURN)
        return 0;
    if (error == SSL_ERROR_SYSCALL || error == SSL_ERROR_SSL)
        session.sound = false;
    return -1;
}

} // namespace

TlsSession* TlsConnect(raw::Handle fd, const char* serverName, const Clock::time_point& deadline,
                       TlsFailure& failure) {
    auto* session = new TlsSession;
    session->fd = static_cast<int>(fd);
    session->deadline = &deadline;
    ERR_clear_error();
    failure = TlsFailure::HandshakeFailed;
    if (Configure(*session, serverName)) {
        // A failed certificate check fails SSL_connect (SSL_VERIFY_PEER); the result
        // is asked again so that no path past a failed check can remain.
        if (SSL_connect(session->ssl) != 1)
            failure = FailureOf(*session);
        else if (SSL_get_verify_result(session->ssl) != X509_V_OK ||
                 SSL_get0_peer_certificate(session->ssl) == nullptr)
            failure = TlsFailure::BadCertificate;
        else
            failure = TlsFailure::None;
    }
    ERR_clear_error();
    if (failure != TlsFailure::None) {
        Free(session);
        return nullptr;
    }
    session->sound = true;
    return session;
}

int TlsSend(TlsSession& session, const void* bytes, int count) {
    if (count == 0)
        return 0;
    ERR_clear_error();
    // Without SSL_MODE_ENABLE_PARTIAL_WRITE a write is all of it or a failure.
    const int result = Outcome(session, SSL_write(session.ssl, bytes, count));
    ERR_clear_error();
    return result > 0 ? result : -1;
}

int TlsReceive(TlsSession& session, void* bytes, int count) {
    if (count == 0)
        return 0;
    ERR_clear_error();
    // A close without close_notify is no orderly end of TLS: -1.
    const int result = Outcome(session, SSL_read(session.ssl, bytes, count));
    ERR_clear_error();
    return result;
}

void TlsClose(TlsSession* session) {
    if (!session)
        return;
    if (session->sound) {
        // One close_notify; the peer's own is not waited for.
        ERR_clear_error();
        SSL_shutdown(session->ssl);
        ERR_clear_error();
    }
    Free(session);
}

} // namespace afx
