// Helpers shared by the settings store's tests.
#pragma once

#include "framework/Types.h"
#include "settings/LegacyPassword.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace store_test {

inline std::vector<afx::BYTE> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// The legacy shifted form of a password, as an earlier version stored it.
inline std::string LegacyForm(std::string_view password) {
    std::string shifted;
    for (const char ch : password)
        shifted += static_cast<char>(
            static_cast<afx::BYTE>(static_cast<afx::BYTE>(ch) + settings::kLegacyPasswordOffset));
    return shifted;
}

inline bool Contains(std::string_view haystack, std::string_view needle) {
    return haystack.find(needle) != std::string_view::npos;
}

// Every form in which a password's bytes might show in a store's file or export:
// as they are, as UTF-16, shifted, and as the hex list of a registry export.
inline std::vector<std::string> PasswordForms(std::string_view password) {
    std::string utf16;
    std::string hexList;
    for (const char ch : password) {
        utf16 += ch;
        utf16 += '\0';
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<afx::BYTE>(ch));
        if (!hexList.empty())
            hexList += ',';
        hexList += hex;
    }
    return {std::string(password), utf16, LegacyForm(password), hexList};
}

} // namespace store_test
