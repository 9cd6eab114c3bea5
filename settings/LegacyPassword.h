// The password's legacy shifted form, as stores of an earlier version hold it:
// each byte shifted up by one fixed offset, modulo 256. Only ever read.
#pragma once

#include "framework/String.h"
#include "framework/Types.h"

#include <vector>

namespace settings {

// No typed character shifts to a digit or a minus sign, so where a store tells its
// types apart by their text (the INI file on Linux) a legacy form never reads as a number.
constexpr afx::BYTE kLegacyPasswordOffset = 0x2B;

// The stored text up to its first zero byte, each byte shifted down by the offset.
afx::CString DecodeLegacyPassword(const std::vector<afx::BYTE>& stored);

} // namespace settings
