// What the TLS layers of both backends know of the record format (RFC 8446 5.1).
#pragma once

#include <cstddef>

namespace afx {

// Whether the first bytes a server sends can open its side of a TLS handshake: a
// record of type alert (21) or handshake (22) whose version begins with 3. A plain
// text server ("+OK ...") fails at once, instead of being read as the header of a
// record thousands of bytes long.
inline bool CanOpenTls(const unsigned char* bytes, std::size_t count) {
    constexpr unsigned char kAlert = 21;
    constexpr unsigned char kHandshake = 22;
    constexpr unsigned char kMajorVersion = 3;
    if (count >= 1 && bytes[0] != kAlert && bytes[0] != kHandshake)
        return false;
    return count < 2 || bytes[1] == kMajorVersion;
}

} // namespace afx
