// Random bytes from the system's generator for secrets, and SHA-256.
#pragma once

#include "framework/Types.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace afx {

using Sha256Digest = std::array<BYTE, 32>;

// count bytes from the system's cryptographic generator (Linux: OpenSSL's
// RAND_bytes; Windows: BCryptGenRandom). FALSE when it has none to give.
BOOL RandomBytes(void* bytes, std::size_t count);

// The SHA-256 of the bytes (Linux: OpenSSL; Windows: BCrypt). FALSE when the
// system's provider fails.
BOOL Sha256(std::string_view bytes, Sha256Digest& digest);

} // namespace afx
