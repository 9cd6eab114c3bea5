// A mail provider's OAuth 2.0 client as the sign-in uses it: where to sign in,
// where tokens come from, what to ask for, and this build's registered id.
#pragma once

#include "framework/Https.h"
#include "framework/String.h"

#include <chrono>
#include <string>

namespace oauth {

struct Client {
    std::string authorizeUrl; // https://...: the page the browser opens
    std::string tokenUrl;     // https://...: codes and refresh tokens are exchanged there
    std::string scope;        // blank-separated, as the provider names them
    std::string clientId;
    afx::CString clientSecret; // an installed app's "secret" (Google's); may be empty
    // More query parameters for the authorize URL, already encoded ("a=b&c=d"): what a
    // provider needs beyond the standard ones to hand out a refresh token.
    std::string authorizeExtra;

    // How long the user has for the sign-in, and one token request.
    std::chrono::milliseconds signInTimeout = std::chrono::minutes(5);
    int nTokenTimeoutMs = afx::kHttpsTimeoutMs;
    // Tests only: one more authority (PEM) to trust for the token endpoint. The
    // program never sets it, nor the endpoints to anything but its provider table's.
    std::string extraAuthorityPem;
};

} // namespace oauth
