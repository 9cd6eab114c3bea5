/*
 * Turns bytes of a named character set into UTF-8. CharsetToUtf8 picks the reader by name:
 * ValidUtf8 for UTF-8, a byte loop for ASCII, PlatformCharsetToUtf8 for the rest. ValidUtf8 walks
 * its input with SequenceLength, copying well-formed sequences and replacing stray bytes. No state
 * is kept between calls.
 */
#include "framework/Charsets.h"

namespace afx {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

// The length of the well-formed sequence that begins at bytes[0]; 0 for none.
std::size_t SequenceLength(std::string_view bytes) {
    // Unsigned, so that bytes from 0x80 up do not compare as negative where char is signed. at(0)
    // needs non-empty bytes, which ValidUtf8's loop ensures.
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = at(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong form
        if (lead == 0xED)
            high = 0x9F; // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F; // nothing beyond U+10FFFF
    } else
        return 0;
    // The size is tested first, so at(1) is not read past the end of a sequence cut short.
    if (bytes.size() < length || at(1) < low || at(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (at(i) < 0x80 || at(i) > 0xBF)
            return 0;
    return length;
}

} // namespace

// The platform's share: a set other than UTF-8 and US-ASCII.
bool PlatformCharsetToUtf8(std::string_view charset, std::string_view bytes, std::string& utf8);

bool CharsetToUtf8(std::string_view charset, std::string_view bytes, std::string& utf8) {
    // Emptied before bytes is read, so bytes must not point into utf8.
    utf8.clear();
    if (SameLetters(charset, "UTF-8") || SameLetters(charset, "UTF8")) {
        utf8 = ValidUtf8(bytes);
        return true;
    }
    if (SameLetters(charset, "US-ASCII") || SameLetters(charset, "ASCII")) {
        for (const char ch : bytes)
            if (static_cast<unsigned char>(ch) < 0x80)
                utf8 += ch;
            else
                utf8 += kReplacement;
        return true;
    }
    if (!PlatformCharsetToUtf8(charset, bytes, utf8)) {
        // Drops whatever the converter left, so a failure gives empty text.
        utf8.clear();
        return false;
    }
    return true;
}

std::string ValidUtf8(std::string_view bytes) {
    std::string valid;
    valid.reserve(bytes.size());
    while (!bytes.empty()) {
        const std::size_t length = SequenceLength(bytes);
        if (length == 0) {
            valid += kReplacement;
            // Skips one byte only, so that valid text after a broken lead survives: E2 82 41 gives
            // two U+FFFD, then "A".
            bytes.remove_prefix(1);
        } else {
            valid += bytes.substr(0, length);
            bytes.remove_prefix(length);
        }
    }
    return valid;
}

} // namespace afx
