// Recording fake of the icon concern: LoadIcon hands out a handle that names the
// icon id, so that tests (and the shell fake) can tell which image was shown.
#pragma once

#include "framework/Icon.h"

#include <cstdint>
#include <set>

namespace fake {

struct IconState {
    std::set<afx::UINT> missing; // ids for which LoadIcon finds no icon
};

IconState& Icon();
void ResetIcon();

// The handle the fake LoadIcon gives for id, and the id of such a handle (0 for
// any other handle, null included).
inline afx::HICON IconHandle(afx::UINT id) {
    return reinterpret_cast<afx::HICON>(static_cast<std::uintptr_t>(0x1C0000u + id));
}
inline afx::UINT IconIdOf(afx::HICON hIcon) {
    const auto value = reinterpret_cast<std::uintptr_t>(hIcon);
    return value > 0x1C0000u && value <= 0x1C0000u + 0xFFFFu
               ? static_cast<afx::UINT>(value - 0x1C0000u)
               : 0;
}

} // namespace fake
