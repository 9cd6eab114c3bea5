// Text in a named character set (a mail header's "=?ISO-8859-2?...?=") turned into
// UTF-8, and UTF-8 turned into the program's own text (String.h: UTF-8 on Linux, the
// system's code page on Windows), with the platform's converters.
#pragma once

#include "framework/String.h"

#include <string>
#include <string_view>

namespace afx {

// The bytes, read in the character set named as IANA names them (any case), into
// utf8. UTF-8 and US-ASCII are read by the framework itself, every other set by the
// platform (Linux: Qt's converters, which read every set ICU knows; Windows:
// MultiByteToWideChar for the ISO-8859 and Windows code pages). A byte that the set
// does not map becomes U+FFFD. False, with utf8 empty, for a set the platform does
// not know.
bool CharsetToUtf8(std::string_view charset, std::string_view bytes, std::string& utf8);

// Valid UTF-8 as the program's text; a character the system's code page lacks
// becomes "?". Linux: the bytes as they are.
CString Utf8ToText(std::string_view utf8);
// The program's text as UTF-8. Linux: the bytes as they are.
std::string TextToUtf8(std::string_view text);

// The bytes as valid UTF-8: each byte that begins no well-formed sequence (an
// overlong form, a surrogate, beyond U+10FFFF, cut short) becomes U+FFFD.
std::string ValidUtf8(std::string_view bytes);

} // namespace afx
