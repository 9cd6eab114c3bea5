#include "mailcheck/ServerAddress.h"

#include "mailcheck/Providers.h"

#include <cctype>
#include <string>
#include <string_view>

namespace mailcheck {

using namespace afx;

namespace {

constexpr std::string_view kTlsScheme = "pop3s";
constexpr UINT kPop3sPort = 995;
constexpr UINT kMaxPort = 65535;

// A space or a control character belongs to no host name or address; the system's
// readers of either may stop at one and take what comes before.
bool PlainHost(std::string_view host) {
    for (const char c : host) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte == 0x7f)
            return false;
    }
    return !host.empty();
}

bool ReadPort(std::string_view text, UINT& port) {
    if (text.empty())
        return false;
    UINT value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<UINT>(c - '0');
        // Checked after each digit, so value is at most 65535 before the next step and 655359
        // after it: it cannot wrap, however long the text.
        if (value > kMaxPort)
            return false;
    }
    if (value == 0)
        return false;
    port = value;
    return true;
}

// host or host:PORT; the port stays as given when there is none.
bool ReadHostAndPort(std::string_view text, ServerAddress& address) {
    const auto colon = text.find(':');
    const std::string_view host = text.substr(0, colon);
    if (!PlainHost(host))
        return false;
    if (colon != std::string_view::npos && !ReadPort(text.substr(colon + 1), address.nPort))
        return false;
    address.strHost = CString(host);
    return true;
}

} // namespace

BOOL ParseServerAddress(const CString& strServer, int nDefaultPort, ServerAddress& address) {
    const std::string_view text = strServer.View();
    ServerAddress result;
    const auto scheme = text.find("://");
    if (scheme != std::string_view::npos) {
        if (!SameLetters(text.substr(0, scheme), kTlsScheme))
            return FALSE;
        result.nPort = kPop3sPort;
        result.bTls = TRUE;
        if (!ReadHostAndPort(text.substr(scheme + 3), result))
            return FALSE;
    } else if (text.find(':') != std::string_view::npos) {
        if (!ReadHostAndPort(text, result))
            return FALSE;
        result.bTls = result.nPort == kPop3sPort;
    } else {
        // A plain host: exactly what the field held before it could carry a port;
        // a provider's server where that provider serves POP3.
        if (!PlainHost(text))
            return FALSE;
        result.strHost = strServer;
        result.nPort = static_cast<UINT>(nDefaultPort);
        if (const MailProvider* provider = FindMailProvider(text)) {
            result.nPort = static_cast<UINT>(provider->nPort);
            result.bTls = provider->bTls ? TRUE : FALSE;
        }
    }
    address = result;
    return TRUE;
}

bool IsOnThisMachine(std::string_view host) {
    std::string lower(host);
    for (char& ch : lower)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return lower == "localhost" || lower.ends_with(".localhost") || lower.starts_with("127.");
}

} // namespace mailcheck
