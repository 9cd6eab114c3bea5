// The token endpoint: a code exchanged (with its proof key) or a refresh token
// used, and the provider's answer read into tokens or a failure.
#pragma once

#include "oauth/Client.h"

#include "framework/String.h"

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>

namespace oauth {

enum class Failure {
    None,
    NoClientId,    // this build has no id registered for the provider
    NoListener,    // no loopback port for the browser's way back
    NoBrowser,     // the desktop did not open the sign-in page
    NoRandom,      // the system gave no random bytes
    Declined,      // the user said no at the provider (access_denied)
    InvalidGrant,  // the code or the refresh token is refused for good (invalid_grant)
    ProviderError, // any other error the provider named
    ServerError,   // the token endpoint answered with a 5xx
    TimedOut,      // no answer in time: the user's sign-in, or a stalled endpoint
    Cancelled,     // the user cancelled
    Unreachable,   // no connection to the token endpoint
    Certificate,   // its certificate failed the check
    BadResponse,   // an answer that is no token response (bad JSON, no token)
};

struct TokenResult {
    Failure failure = Failure::BadResponse;
    std::string error; // the provider's error code, when it named one (never secret)
    afx::CString accessToken;
    afx::CString refreshToken; // empty when the answer brought none (a refresh may not)
    std::chrono::seconds expiresIn{0};
};

// The form of each request (exposed for its tests).
afx::CString CodeRequestBody(const Client& client, std::string_view code,
                             std::string_view redirectUri, std::string_view verifier);
afx::CString RefreshRequestBody(const Client& client, std::string_view refreshToken);

// The failure of a provider's error code (from the redirect's query or a token
// response), the code kept in its plain form.
TokenResult ErrorResult(std::string_view code);

// Reads the endpoint's answer: status and JSON body.
TokenResult ReadTokenResponse(int nStatus, std::string_view body);

// The exchange at the endpoint; blocks the worker up to the client's timeout.
TokenResult RedeemCode(const Client& client, std::string_view code, std::string_view redirectUri,
                       std::string_view verifier, const std::atomic<bool>* pCancel = nullptr);
TokenResult Refresh(const Client& client, std::string_view refreshToken,
                    const std::atomic<bool>* pCancel = nullptr);

} // namespace oauth
