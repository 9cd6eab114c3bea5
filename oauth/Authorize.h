// The provider's sign-in page for the browser, and the page it comes back to.
#pragma once

#include "oauth/Client.h"

#include <string>
#include <string_view>

namespace oauth {

// The loopback redirect at a port (RFC 8252: an IP literal, any port).
std::string RedirectUri(unsigned nPort);

// The authorize URL of the authorization code flow with a S256 proof key; the login
// hint only when there is one.
std::string AuthorizeUrl(const Client& client, std::string_view redirectUri, std::string_view state,
                         std::string_view challenge, std::string_view loginHint);

// The page the browser shows once it has come back: the program's texts, in the
// user's language, escaped for HTML.
std::string ClosingPage();

} // namespace oauth
