// CSocket's TLS layer on SChannel (SSPI, secur32): TLS 1.2 or later. SChannel is
// told to leave the server's certificate to us (manual validation), so the check is
// the same everywhere and made before anything is sent: the chain is built to the
// system's trusted roots from what the server sent and the local stores alone, and
// checked with the SSL policy against the server's name
// (CertVerifyCertificateChainPolicy), a dotted address against the certificate's
// IP addresses; a common name never names the server. Every record travels over the raw socket
// operations, so every wait is one of the socket's, bounded by its deadline. One credentials handle
// serves every connection of the program.
#include "framework/Socket.h"
#include "framework/SocketBackend.h"
#include "framework/TlsRecord.h"

#include "framework/win32/Win32.h"

#include <winsock2.h>

#define SECURITY_WIN32
// SCH_CREDENTIALS and TLS_PARAMETERS, which name UNICODE_STRING of <subauth.h>.
#define SCHANNEL_USE_BLACKLISTS
#include <subauth.h>

#include <schannel.h>
#include <security.h>
#include <wincrypt.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace afx {

struct TlsSession {
    std::intptr_t socket = -1;
    const Clock::time_point* deadline = nullptr;
    std::string serverName;
    bool address = false; // serverName is a dotted address
    CredHandle* credentials = nullptr;
    CtxtHandle context{};
    bool haveContext = false;
    SecPkgContext_StreamSizes sizes{};
    std::vector<char> incoming; // received records not yet decrypted
    std::vector<char> plain;    // decrypted bytes not yet delivered
    std::size_t plainAt = 0;
    bool peerClosed = false; // the server's close_notify arrived
    // A failed handshake or a fatal error forbids a close_notify.
    bool sound = false;
    DWORD protocol = 0;       // SP_PROT_TLS1_2_CLIENT or SP_PROT_TLS1_3_CLIENT
    bool anyReceived = false; // the server's first bytes have been looked at
    bool notTls = false;      // ... and could not begin TLS
    bool timedOut = false;    // a wait ended at the deadline
};

namespace {

constexpr DWORD kContextFlags = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT |
                                ISC_REQ_CONFIDENTIALITY | ISC_REQ_EXTENDED_ERROR |
                                ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM |
                                ISC_REQ_MANUAL_CRED_VALIDATION;
constexpr DWORD kCredentialFlags =
    SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS | SCH_USE_STRONG_CRYPTO;
constexpr DWORD kTls12And13 = SP_PROT_TLS1_2_CLIENT | SP_PROT_TLS1_3_CLIENT;
// A handshake needs a handful of rounds; more means a peer that never finishes.
constexpr int kMaxHandshakeRounds = 32;
// Records are at most 16 KiB plus their framing: more buffered bytes without a
// whole record mean a broken peer.
constexpr std::size_t kMaxIncoming = 64 * 1024;
constexpr int kReceiveChunk = 17 * 1024;
// SECURITY_FLAG_IGNORE_CERT_CN_INVALID and _DATE_INVALID of <wininet.h>, which has
// no other use here.
constexpr DWORD kIgnoreServerName = 0x00001000;
constexpr DWORD kIgnoreDates = 0x00002000;
// The chain from the server's certificates and the local stores: no URL is fetched.
constexpr DWORD kChainFlags = CERT_CHAIN_CACHE_ONLY_URL_RETRIEVAL | CERT_CHAIN_DISABLE_AIA;

bool AcquireCredentials(CredHandle& credentials) {
    // Windows 10 1809 and later: SCH_CREDENTIALS, every protocol below TLS 1.2 off.
    TLS_PARAMETERS parameters{};
    parameters.grbitDisabledProtocols = ~kTls12And13;
    SCH_CREDENTIALS modern{};
    modern.dwVersion = SCH_CREDENTIALS_VERSION;
    modern.dwFlags = kCredentialFlags;
    modern.cTlsParameters = 1;
    modern.pTlsParameters = &parameters;
    char* package = const_cast<char*>(UNISP_NAME_A);
    if (::AcquireCredentialsHandleA(nullptr, package, SECPKG_CRED_OUTBOUND, nullptr, &modern,
                                    nullptr, nullptr, &credentials, nullptr) == SEC_E_OK)
        return true;
    // Earlier systems: SCHANNEL_CRED, which knows TLS 1.2 as the newest.
    SCHANNEL_CRED earlier{};
    earlier.dwVersion = SCHANNEL_CRED_VERSION;
    earlier.dwFlags = kCredentialFlags;
    earlier.grbitEnabledProtocols = SP_PROT_TLS1_2_CLIENT;
    return ::AcquireCredentialsHandleA(nullptr, package, SECPKG_CRED_OUTBOUND, nullptr, &earlier,
                                       nullptr, nullptr, &credentials, nullptr) == SEC_E_OK;
}

// The credentials of every connection, acquired at the first and freed at exit.
CredHandle* ClientCredentials() {
    struct Credentials {
        CredHandle handle{};
        bool held = AcquireCredentials(handle);
        ~Credentials() {
            if (held)
                ::FreeCredentialsHandle(&handle);
        }
    };
    static Credentials credentials;
    return credentials.held ? &credentials.handle : nullptr;
}

// A failed wait at or past the deadline is a timeout, not an error of the peer.
bool NotingTimeout(TlsSession& session, bool done) {
    if (!done && Clock::now() >= *session.deadline)
        session.timedOut = true;
    return done;
}

bool SendToken(TlsSession& session, SecBuffer& token) {
    if (!token.pvBuffer)
        return true;
    const bool sent = token.cbBuffer == 0 ||
                      raw::SendAll(session.socket, token.pvBuffer, static_cast<int>(token.cbBuffer),
                                   0, *session.deadline) == static_cast<int>(token.cbBuffer);
    ::FreeContextBuffer(token.pvBuffer);
    token.pvBuffer = nullptr;
    return NotingTimeout(session, sent);
}

// More bytes from the server into `incoming`; false on error, close or deadline,
// and when the server's first bytes cannot begin TLS (a plain text server's reply
// would otherwise be waited for as the rest of a record).
bool ReceiveMore(TlsSession& session) {
    if (session.incoming.size() >= kMaxIncoming)
        return false;
    const std::size_t had = session.incoming.size();
    session.incoming.resize(had + kReceiveChunk);
    const int n = raw::ReceiveSome(session.socket, session.incoming.data() + had, kReceiveChunk, 0,
                                   *session.deadline);
    session.incoming.resize(had + static_cast<std::size_t>(std::max(n, 0)));
    if (n > 0 && !session.anyReceived) {
        session.anyReceived = true;
        session.notTls =
            !CanOpenTls(reinterpret_cast<const unsigned char*>(session.incoming.data()),
                        session.incoming.size());
        return !session.notTls;
    }
    return NotingTimeout(session, n > 0);
}

// Keeps only the last `extra` bytes of `incoming`: the start of the next record.
void KeepExtra(TlsSession& session, const SecBuffer& buffer) {
    if (buffer.BufferType == SECBUFFER_EXTRA && buffer.cbBuffer > 0 &&
        buffer.cbBuffer <= session.incoming.size()) {
        session.incoming.erase(session.incoming.begin(),
                               session.incoming.end() - static_cast<long>(buffer.cbBuffer));
    } else {
        session.incoming.clear();
    }
}

// The handshake, from its start (no context yet) or, after DecryptMessage asked for
// it, on with the bytes in `incoming`.
bool Handshake(TlsSession& session) {
    char* target = session.address ? nullptr : session.serverName.data(); // the SNI
    bool needInput = false;
    if (!session.haveContext) {
        SecBuffer token{0, SECBUFFER_TOKEN, nullptr};
        SecBufferDesc output{SECBUFFER_VERSION, 1, &token};
        ULONG attributes = 0;
        const SECURITY_STATUS status = ::InitializeSecurityContextA(
            session.credentials, nullptr, target, kContextFlags, 0, 0, nullptr, 0, &session.context,
            &output, &attributes, nullptr);
        if (status != SEC_I_CONTINUE_NEEDED) {
            if (token.pvBuffer)
                ::FreeContextBuffer(token.pvBuffer);
            return false;
        }
        session.haveContext = true;
        if (!SendToken(session, token))
            return false;
        needInput = true;
    }
    for (int round = 0; round < kMaxHandshakeRounds; ++round) {
        if ((needInput || session.incoming.empty()) && !ReceiveMore(session))
            return false;
        needInput = false;
        SecBuffer in[2] = {
            {static_cast<ULONG>(session.incoming.size()), SECBUFFER_TOKEN, session.incoming.data()},
            {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc input{SECBUFFER_VERSION, 2, in};
        SecBuffer token{0, SECBUFFER_TOKEN, nullptr};
        SecBufferDesc output{SECBUFFER_VERSION, 1, &token};
        ULONG attributes = 0;
        const SECURITY_STATUS status = ::InitializeSecurityContextA(
            session.credentials, &session.context, target, kContextFlags, 0, 0, &input, 0, nullptr,
            &output, &attributes, nullptr);
        if (status == SEC_E_INCOMPLETE_MESSAGE) {
            if (token.pvBuffer)
                ::FreeContextBuffer(token.pvBuffer);
            needInput = true;
            continue;
        }
        // Also on failure: the token is then the alert that tells the server why.
        const bool sent = SendToken(session, token);
        if (status == SEC_I_INCOMPLETE_CREDENTIALS) {
            // The server asks for a client certificate; we have none to give and go on
            // with the same input.
            continue;
        }
        KeepExtra(session, in[1]);
        if (!sent)
            return false;
        if (status == SEC_E_OK)
            return true;
        if (status != SEC_I_CONTINUE_NEEDED)
            return false;
    }
    return false;
}

bool IsDottedAddress(const char* name, in_addr& address) {
    address.s_addr = ::inet_addr(name);
    return address.s_addr != INADDR_NONE;
}

// Whether the certificate's subject alternative names hold an IPv4 address equal to
// this one (byAddress), or hold any DNS name (otherwise).
bool AlternativeNamesHold(PCCERT_CONTEXT certificate, bool byAddress, const in_addr& address) {
    const CERT_INFO* info = certificate->pCertInfo;
    const CERT_EXTENSION* extension =
        ::CertFindExtension(szOID_SUBJECT_ALT_NAME2, info->cExtension, info->rgExtension);
    if (!extension)
        return false;
    CERT_ALT_NAME_INFO* names = nullptr;
    DWORD size = 0;
    if (!::CryptDecodeObjectEx(X509_ASN_ENCODING, X509_ALTERNATE_NAME, extension->Value.pbData,
                               extension->Value.cbData, CRYPT_DECODE_ALLOC_FLAG, nullptr, &names,
                               &size))
        return false;
    bool found = false;
    for (DWORD i = 0; i < names->cAltEntry && !found; ++i) {
        const CERT_ALT_NAME_ENTRY& entry = names->rgAltEntry[i];
        if (byAddress)
            found =
                entry.dwAltNameChoice == CERT_ALT_NAME_IP_ADDRESS &&
                entry.IPAddress.cbData == sizeof address.s_addr &&
                std::memcmp(entry.IPAddress.pbData, &address.s_addr, sizeof address.s_addr) == 0;
        else
            found = entry.dwAltNameChoice == CERT_ALT_NAME_DNS_NAME;
    }
    ::LocalFree(names);
    return found;
}

std::wstring Wide(const std::string& text) {
    const int length = ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), length);
    wide.resize(static_cast<std::size_t>(length - 1));
    return wide;
}

// Errors of the chain that say how the certificate is out of time: judged after
// its name, as OpenSSL does.
constexpr DWORD kTimeErrors = CERT_TRUST_IS_NOT_TIME_VALID;

// Expired or not yet valid: the first certificate of the chain, from the server's
// own, that is out of its time.
TlsFailure TimeFailure(const CERT_CHAIN_CONTEXT& chain) {
    const CERT_SIMPLE_CHAIN* simple = chain.cChain > 0 ? chain.rgpChain[0] : nullptr;
    for (DWORD i = 0; simple && i < simple->cElement; ++i) {
        const CERT_CHAIN_ELEMENT* element = simple->rgpElement[i];
        if (element->TrustStatus.dwErrorStatus & CERT_TRUST_IS_NOT_TIME_VALID)
            return ::CertVerifyTimeValidity(nullptr, element->pCertContext->pCertInfo) < 0
                       ? TlsFailure::NotYetValid
                       : TlsFailure::Expired;
    }
    return TlsFailure::Expired;
}

// What the SSL policy says of the chain's name (or address) and use; time is left
// to the caller.
TlsFailure PolicyFailure(const TlsSession& session, const CERT_CHAIN_CONTEXT* chain,
                         PCCERT_CONTEXT certificate) {
    in_addr address{};
    const bool byAddress = session.address && IsDottedAddress(session.serverName.c_str(), address);
    std::wstring name = Wide(session.serverName);
    if (!byAddress && name.empty())
        return TlsFailure::OtherName;
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA extra{};
    extra.cbSize = sizeof extra;
    extra.dwAuthType = AUTHTYPE_SERVER;
    // An address is not a DNS name: it is matched below, by its bytes.
    extra.fdwChecks = kIgnoreDates | (byAddress ? kIgnoreServerName : 0);
    extra.pwszServerName = byAddress ? nullptr : name.data();
    CERT_CHAIN_POLICY_PARA policyPara{};
    policyPara.cbSize = sizeof policyPara;
    policyPara.dwFlags = CERT_CHAIN_POLICY_IGNORE_ALL_NOT_TIME_VALID_FLAGS;
    policyPara.pvExtraPolicyPara = &extra;
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof status;
    if (!::CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policyPara, &status))
        return TlsFailure::BadCertificate;
    switch (static_cast<DWORD>(status.dwError)) {
    case 0:
        break;
    case static_cast<DWORD>(CERT_E_CN_NO_MATCH):
        return TlsFailure::OtherName;
    case static_cast<DWORD>(CERT_E_UNTRUSTEDROOT):
    case static_cast<DWORD>(CERT_E_CHAINING):
        return TlsFailure::UntrustedAuthority;
    default:
        return TlsFailure::BadCertificate;
    }
    if (session.address && !byAddress)
        return TlsFailure::OtherName;
    // The policy falls back to the common name where no DNS name is listed: with one
    // listed, the name it matched was an alternative name, as browsers have it.
    if (!AlternativeNamesHold(certificate, byAddress, address))
        return TlsFailure::OtherName;
    return TlsFailure::None;
}

// The server's certificate: a chain to a trusted root, fit for a TLS server, for the
// server's name (or address), and valid now; TlsFailure::None when it holds. The
// chain is built from what the server sent and the local stores only: no
// certificate that the server's names (by its authority-information-access URLs)
// is fetched, so the check never waits on the network and gives OpenSSL's verdict.
// Revocation is not asked for, as OpenSSL does not ask.
TlsFailure CertificateFailure(const TlsSession& session) {
    PCCERT_CONTEXT certificate = nullptr;
    if (::QueryContextAttributesA(const_cast<CtxtHandle*>(&session.context),
                                  SECPKG_ATTR_REMOTE_CERT_CONTEXT, &certificate) != SEC_E_OK ||
        !certificate)
        return TlsFailure::BadCertificate;
    char* usages[] = {const_cast<char*>(szOID_PKIX_KP_SERVER_AUTH)};
    CERT_CHAIN_PARA chainPara{};
    chainPara.cbSize = sizeof chainPara;
    chainPara.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
    chainPara.RequestedUsage.Usage.cUsageIdentifier = 1;
    chainPara.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    TlsFailure failure = TlsFailure::BadCertificate;
    if (::CertGetCertificateChain(nullptr, certificate, nullptr, certificate->hCertStore,
                                  &chainPara, kChainFlags, nullptr, &chain) &&
        chain) {
        const DWORD trust = chain->TrustStatus.dwErrorStatus;
        if (trust & (CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_PARTIAL_CHAIN))
            failure = TlsFailure::UntrustedAuthority;
        else if (trust & ~kTimeErrors)
            failure = TlsFailure::BadCertificate;
        else if ((failure = PolicyFailure(session, chain, certificate)) == TlsFailure::None &&
                 (trust & kTimeErrors))
            failure = TimeFailure(*chain);
    }
    if (chain)
        ::CertFreeCertificateChain(chain);
    ::CertFreeCertificateContext(certificate);
    return failure;
}

bool NegotiatedTls12OrLater(TlsSession& session) {
    SecPkgContext_ConnectionInfo info{};
    if (::QueryContextAttributesA(&session.context, SECPKG_ATTR_CONNECTION_INFO, &info) != SEC_E_OK)
        return false;
    session.protocol = info.dwProtocol & kTls12And13;
    return session.protocol != 0;
}

void Free(TlsSession* session) {
    if (session->haveContext)
        ::DeleteSecurityContext(&session->context);
    delete session;
}

// Decrypts the records in `incoming` until some bytes are plain; 1 when they are,
// 0 at the server's close_notify, -1 on failure.
int DecryptSome(TlsSession& session) {
    for (;;) {
        if (session.incoming.empty() && !ReceiveMore(session))
            return -1; // also a close without close_notify: no orderly end of TLS
        SecBuffer buffers[4] = {
            {static_cast<ULONG>(session.incoming.size()), SECBUFFER_DATA, session.incoming.data()},
            {0, SECBUFFER_EMPTY, nullptr},
            {0, SECBUFFER_EMPTY, nullptr},
            {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc message{SECBUFFER_VERSION, 4, buffers};
        const SECURITY_STATUS status = ::DecryptMessage(&session.context, &message, 0, nullptr);
        if (status == SEC_E_INCOMPLETE_MESSAGE) {
            if (!ReceiveMore(session))
                return -1;
            continue;
        }
        if (status == SEC_I_CONTEXT_EXPIRED)
            return 0;
        if (status != SEC_E_OK && status != SEC_I_RENEGOTIATE)
            return -1;
        const SecBuffer* extra = nullptr;
        for (const SecBuffer& buffer : buffers) {
            if (buffer.BufferType == SECBUFFER_DATA && buffer.cbBuffer > 0) {
                const char* bytes = static_cast<const char*>(buffer.pvBuffer);
                session.plain.insert(session.plain.end(), bytes, bytes + buffer.cbBuffer);
            }
            if (buffer.BufferType == SECBUFFER_EXTRA)
                extra = &buffer;
        }
        if (extra)
            KeepExtra(session, *extra);
        else
            session.incoming.clear();
        // In TLS 1.3 this is a post-handshake message (a session ticket, a key
        // update), which goes on through the handshake with what follows it. In TLS
        // 1.2 it is the server asking to renegotiate, which could bring another
        // certificate: refused, and the connection ends.
        if (status == SEC_I_RENEGOTIATE &&
            ((session.protocol & SP_PROT_TLS1_3_CLIENT) == 0 || !Handshake(session)))
            return -1;
        if (session.plainAt < session.plain.size())
            return 1;
    }
}

void SendCloseNotify(TlsSession& session) {
    DWORD shutdown = SCHANNEL_SHUTDOWN;
    SecBuffer control{sizeof shutdown, SECBUFFER_TOKEN, &shutdown};
    SecBufferDesc controlDesc{SECBUFFER_VERSION, 1, &control};
    if (::ApplyControlToken(&session.context, &controlDesc) != SEC_E_OK)
        return;
    SecBuffer token{0, SECBUFFER_TOKEN, nullptr};
    SecBufferDesc output{SECBUFFER_VERSION, 1, &token};
    ULONG attributes = 0;
    const SECURITY_STATUS status =
        ::InitializeSecurityContextA(session.credentials, &session.context, nullptr, kContextFlags,
                                     0, 0, nullptr, 0, nullptr, &output, &attributes, nullptr);
    if (status == SEC_E_OK || status == SEC_I_CONTEXT_EXPIRED)
        SendToken(session, token);
    else if (token.pvBuffer)
        ::FreeContextBuffer(token.pvBuffer);
}

} // namespace

TlsSession* TlsConnect(raw::Handle socket, const char* serverName,
                       const Clock::time_point& deadline, TlsFailure& failure) {
    auto* session = new TlsSession;
    session->socket = socket;
    session->deadline = &deadline;
    session->serverName = serverName;
    in_addr address{};
    session->address = IsDottedAddress(serverName, address);
    session->credentials = ClientCredentials();
    failure = TlsFailure::HandshakeFailed;
    if (!session->serverName.empty() && session->credentials) {
        if (!Handshake(*session))
            failure = session->notTls     ? TlsFailure::NotTls
                      : session->timedOut ? TlsFailure::TimedOut
                                          : TlsFailure::HandshakeFailed;
        else if (NegotiatedTls12OrLater(*session))
            failure = CertificateFailure(*session);
    }
    if (failure == TlsFailure::None &&
        ::QueryContextAttributesA(&session->context, SECPKG_ATTR_STREAM_SIZES, &session->sizes) !=
            SEC_E_OK)
        failure = TlsFailure::HandshakeFailed;
    if (failure != TlsFailure::None) {
        Free(session);
        return nullptr;
    }
    session->sound = true;
    return session;
}

int TlsSend(TlsSession& session, const void* bytes, int count) {
    if (!session.sound)
        return -1;
    const SecPkgContext_StreamSizes& sizes = session.sizes;
    std::vector<char> record(sizes.cbHeader + sizes.cbMaximumMessage + sizes.cbTrailer);
    const char* next = static_cast<const char*>(bytes);
    for (int left = count; left > 0;) {
        const auto length = std::min(static_cast<ULONG>(left), sizes.cbMaximumMessage);
        std::memcpy(record.data() + sizes.cbHeader, next, length);
        SecBuffer buffers[4] = {
            {sizes.cbHeader, SECBUFFER_STREAM_HEADER, record.data()},
            {length, SECBUFFER_DATA, record.data() + sizes.cbHeader},
            {sizes.cbTrailer, SECBUFFER_STREAM_TRAILER, record.data() + sizes.cbHeader + length},
            {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc message{SECBUFFER_VERSION, 4, buffers};
        if (::EncryptMessage(&session.context, 0, &message, 0) != SEC_E_OK) {
            session.sound = false;
            return -1;
        }
        const int total =
            static_cast<int>(buffers[0].cbBuffer + buffers[1].cbBuffer + buffers[2].cbBuffer);
        if (raw::SendAll(session.socket, record.data(), total, 0, *session.deadline) != total) {
            session.sound = false;
            return -1;
        }
        next += length;
        left -= static_cast<int>(length);
    }
    return count;
}

int TlsReceive(TlsSession& session, void* bytes, int count) {
    if (count == 0)
        return 0;
    if (session.plainAt == session.plain.size()) {
        session.plain.clear();
        session.plainAt = 0;
        if (session.peerClosed)
            return 0;
        const int outcome = session.sound ? DecryptSome(session) : -1;
        if (outcome == 0)
            session.peerClosed = true;
        if (outcome < 0)
            session.sound = false;
        if (outcome <= 0)
            return outcome;
    }
    const std::size_t length =
        std::min(static_cast<std::size_t>(count), session.plain.size() - session.plainAt);
    std::memcpy(bytes, session.plain.data() + session.plainAt, length);
    session.plainAt += length;
    return static_cast<int>(length);
}

void TlsClose(TlsSession* session) {
    if (!session)
        return;
    if (session->sound && !session->peerClosed)
        SendCloseNotify(*session);
    Free(session);
}

} // namespace afx
