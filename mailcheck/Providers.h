// The mail providers whose users sign in with OAuth 2.0 (an access token for POP3's
// XOAUTH2) rather than a password: their servers, and where the sign-in goes.
#pragma once

#include <span>
#include <string_view>

namespace mailcheck {

struct MailProvider {
    std::string_view name;
    // The POP3 servers that belong to it, in lower case.
    std::span<const std::string_view> hosts;
    // A host typed without a port is reached there, over TLS.
    int nPort = 995;
    bool bTls = true;
    // The authorization and token endpoints (RFC 6749), and the scope asked for.
    std::string_view authorizeUrl;
    std::string_view tokenUrl;
    std::string_view scope;
    // More of the authorize URL's query that the provider needs to hand out a refresh
    // token, already encoded; empty where none.
    std::string_view authorizeExtra;
    // The name of the build's option, and of the store's value, that gives the
    // program's client id at this provider.
    std::string_view clientIdOption;
};

// The provider that a server's host belongs to (the host alone, exactly, whatever
// its letters' case); null for any other host.
const MailProvider* FindMailProvider(std::string_view host);

// Every known provider.
std::span<const MailProvider> MailProviders();

} // namespace mailcheck
