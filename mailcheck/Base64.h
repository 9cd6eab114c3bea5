// Base64 (RFC 4648's standard alphabet, with padding): a mail header's "B" words and
// the SASL exchanges of a sign-in.
#pragma once

#include "framework/String.h"

#include <optional>
#include <string>
#include <string_view>

namespace mailcheck {

// Into a CString: what it encodes may be a secret, and the text is wiped as it goes.
afx::CString Base64Encode(std::string_view bytes);
// Padding optional; nullopt for any byte outside the alphabet.
std::optional<std::string> Base64Decode(std::string_view text);

} // namespace mailcheck
