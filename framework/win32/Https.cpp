// WinHTTP, synchronous on the calling worker. The body goes out only after the
// server's certificate passed: the request is sent first without it, then written.
#include "framework/Https.h"

#include "framework/win32/Win32.h"

#include <wincrypt.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace afx {
namespace {

using Clock = std::chrono::steady_clock;

// A failure this close to the deadline is its timeout (WinHTTP's waits count in
// whole milliseconds).
constexpr auto kDeadlineSlack = std::chrono::milliseconds(50);

class CHandle {
public:
    explicit CHandle(HINTERNET handle = nullptr) : m_handle(handle) {}
    ~CHandle() {
        if (m_handle)
            WinHttpCloseHandle(m_handle);
    }
    CHandle(const CHandle&) = delete;
    CHandle& operator=(const CHandle&) = delete;
    operator HINTERNET() const { return m_handle; } // NOLINT: used as the handle

private:
    HINTERNET m_handle;
};

std::wstring Wide(std::string_view text) {
    if (text.empty())
        return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

HttpsFailure FromError(DWORD error) {
    switch (error) {
    case ERROR_WINHTTP_TIMEOUT:
        return HttpsFailure::TimedOut;
    case ERROR_WINHTTP_CANNOT_CONNECT:
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
    case ERROR_WINHTTP_CONNECTION_ERROR:
        return HttpsFailure::Connect;
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
        return HttpsFailure::Certificate;
    default:
        return HttpsFailure::Failed;
    }
}

// Each wait of WinHTTP bounded by what is left of the deadline.
bool Bound(HINTERNET request, Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0)
        return false;
    const int ms = static_cast<int>(std::min<long long>(left.count(), 0x7fffffff));
    // The wait for the response's headers has a timeout of its own (90 s unless set).
    DWORD headers = static_cast<DWORD>(ms);
    return WinHttpSetTimeouts(request, ms, ms, ms, ms) != FALSE &&
           WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &headers,
                            sizeof headers) != FALSE;
}

// The test's extra authority: the server's chain must end at it (or at a root the
// system trusts, which WinHTTP's own check was told to skip only for an unknown
// authority), and name the host.
bool ChainEndsAtAuthority(HINTERNET request, const std::string& pem, const std::wstring& host) {
    PCCERT_CONTEXT server = nullptr;
    DWORD size = sizeof server;
    if (!WinHttpQueryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &server, &size) ||
        !server) {
        return false;
    }
    bool trusted = false;
    DWORD derSize = 0;
    std::vector<BYTE> der;
    if (CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, nullptr, &derSize, nullptr,
                             nullptr)) {
        der.resize(derSize);
        CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, der.data(), &derSize,
                             nullptr, nullptr);
    }
    PCCERT_CONTEXT authority =
        der.empty() ? nullptr
                    : CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), derSize);
    HCERTSTORE extra = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr);
    if (authority && extra &&
        CertAddCertificateContextToStore(extra, authority, CERT_STORE_ADD_ALWAYS, nullptr)) {
        CERT_CHAIN_PARA para{};
        para.cbSize = sizeof para;
        PCCERT_CHAIN_CONTEXT chain = nullptr;
        if (CertGetCertificateChain(nullptr, server, nullptr, extra, &para, 0, nullptr, &chain)) {
            const CERT_SIMPLE_CHAIN* simple = chain->rgpChain[0];
            const PCCERT_CONTEXT root = simple->rgpElement[simple->cElement - 1]->pCertContext;
            const bool atAuthority = CertCompareCertificate(X509_ASN_ENCODING, root->pCertInfo,
                                                            authority->pCertInfo) != FALSE;
            SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
            ssl.cbSize = sizeof ssl;
            ssl.dwAuthType = AUTHTYPE_SERVER;
            ssl.pwszServerName = const_cast<wchar_t*>(host.c_str());
            CERT_CHAIN_POLICY_PARA policy{};
            policy.cbSize = sizeof policy;
            policy.pvExtraPolicyPara = &ssl;
            // An authority the system does not know is what the extra one is for.
            if (atAuthority)
                policy.dwFlags = CERT_CHAIN_POLICY_ALLOW_UNKNOWN_CA_FLAG;
            CERT_CHAIN_POLICY_STATUS status{};
            status.cbSize = sizeof status;
            trusted =
                CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &status) &&
                status.dwError == 0;
            CertFreeCertificateChain(chain);
        }
    }
    if (extra)
        CertCloseStore(extra, 0);
    if (authority)
        CertFreeCertificateContext(authority);
    CertFreeCertificateContext(server);
    return trusted;
}

bool Cancelled(const HttpsRequest& request) {
    return request.pCancel && request.pCancel->load();
}

} // namespace

HttpsResponse HttpsPost(const HttpsRequest& request) {
    HttpsResponse response;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(request.nTimeoutMs);
    std::wstring url = Wide(request.url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (url.empty() || !WinHttpCrackUrl(url.c_str(), 0, 0, &parts) ||
        parts.nScheme != INTERNET_SCHEME_HTTPS || parts.dwHostNameLength == 0) {
        response.failure = HttpsFailure::BadAddress;
        return response;
    }
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
    path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (path.empty())
        path = L"/";

    const auto fail = [&](HttpsFailure failure) {
        // Wine reports a wait that ran out as a failed connection: what ends at the
        // deadline is its timeout.
        if (Clock::now() + kDeadlineSlack >= deadline)
            failure = HttpsFailure::TimedOut;
        response.failure = Cancelled(request) ? HttpsFailure::Cancelled : failure;
        return response;
    };
    const CHandle session(WinHttpOpen(L"Mobrik", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                      WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session)
        return fail(HttpsFailure::Failed);
    // TLS 1.2 or later; systems that know no TLS 1.3 refuse the pair.
    DWORD protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;
    if (!WinHttpSetOption(session, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols)) {
        protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
        WinHttpSetOption(session, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols);
    }
    const CHandle connection(WinHttpConnect(session, host.c_str(), parts.nPort, 0));
    if (!connection)
        return fail(HttpsFailure::Failed);
    const CHandle post(WinHttpOpenRequest(connection, L"POST", path.c_str(), nullptr,
                                          WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                          WINHTTP_FLAG_SECURE));
    if (!post || !Bound(post, deadline))
        return fail(HttpsFailure::Failed);
    // Each request on a connection of its own: a pooled one would carry another
    // request's check of the certificate over to this one.
    DWORD features = WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_KEEP_ALIVE;
    WinHttpSetOption(post, WINHTTP_OPTION_DISABLE_FEATURE, &features, sizeof features);
    if (!request.extraAuthorityPem.empty()) {
        // Only the authority's being unknown is let through here; the chain is
        // checked against the extra one before a byte of the body goes out.
        DWORD flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA;
        WinHttpSetOption(post, WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags);
    }
    const wchar_t* headers =
        L"Content-Type: application/x-www-form-urlencoded\r\nAccept: application/json\r\n";
    const auto length = static_cast<DWORD>(request.formBody.GetLength());
    if (!WinHttpSendRequest(post, headers, static_cast<DWORD>(-1), WINHTTP_NO_REQUEST_DATA, 0,
                            length, 0)) {
        return fail(FromError(GetLastError()));
    }
    if (!request.extraAuthorityPem.empty() &&
        !ChainEndsAtAuthority(post, request.extraAuthorityPem, host))
        return fail(HttpsFailure::Certificate);
    if (Cancelled(request))
        return fail(HttpsFailure::Cancelled);
    DWORD written = 0;
    if (!Bound(post, deadline))
        return fail(HttpsFailure::TimedOut);
    if (length > 0 && (!WinHttpWriteData(post, request.formBody.GetString(), length, &written) ||
                       written != length))
        return fail(FromError(GetLastError()));
    if (!Bound(post, deadline))
        return fail(HttpsFailure::TimedOut);
    if (!WinHttpReceiveResponse(post, nullptr))
        return fail(FromError(GetLastError()));
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(post, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        return fail(HttpsFailure::Failed);
    CString body;
    char buffer[4096];
    for (;;) {
        if (Cancelled(request))
            return fail(HttpsFailure::Cancelled);
        if (!Bound(post, deadline))
            return fail(HttpsFailure::TimedOut);
        DWORD read = 0;
        if (!WinHttpReadData(post, buffer, sizeof buffer, &read))
            return fail(FromError(GetLastError()));
        if (read == 0)
            break;
        body += CString(buffer, read);
    }
    SecureWipe(buffer, sizeof buffer);
    response.failure = HttpsFailure::None;
    response.nStatus = static_cast<int>(status);
    response.body = std::move(body);
    return response;
}

} // namespace afx
