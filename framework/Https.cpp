/*
 * Percent-encodes a value byte by byte, so a character of several bytes can become several %XX
 * groups.
 */
#include "framework/Https.h"

namespace afx {

CString FormEncode(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    CString encoded;
    for (const char c : value) {
        // Unsigned keeps the kHex index within 0..15: 0xE9 gives "%E9".
        const auto byte = static_cast<unsigned char>(c);
        if (IsUnreservedChar(c)) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0xF];
        }
    }
    return encoded;
}

} // namespace afx
