/*
 * Turns a stored shifted password back into text.
 */
#include "settings/LegacyPassword.h"

using namespace afx;

namespace settings {

CString DecodeLegacyPassword(const std::vector<BYTE>& stored) {
    CString password;
    for (const BYTE byte : stored) {
        if (byte == 0)
            break;
        // The inner cast wraps modulo 256: 0x10 minus 0x2B gives 0xE5.
        password += static_cast<char>(static_cast<BYTE>(byte - kLegacyPasswordOffset));
    }
    return password;
}

} // namespace settings
