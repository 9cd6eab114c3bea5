// The proof key of a code exchange (RFC 7636): a random verifier kept by the
// program and its S256 challenge sent with the sign-in.
#pragma once

#include "framework/String.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace oauth {

// 32 random bytes give 43 characters, the least the standard allows.
constexpr std::size_t kVerifierBytes = 32;

struct Pkce {
    afx::CString verifier; // secret until the exchange
    std::string challenge; // BASE64URL(SHA256(verifier))
};

// Base64url without padding.
std::string Base64Url(std::string_view bytes);
// The S256 challenge of a verifier; empty when the digest fails.
std::string S256Challenge(std::string_view verifier);
// A new verifier and its challenge; both empty when the system has no random bytes.
Pkce MakePkce();
// A random value (the sign-in's state): kVerifierBytes as base64url; empty on failure.
std::string RandomToken();

} // namespace oauth
