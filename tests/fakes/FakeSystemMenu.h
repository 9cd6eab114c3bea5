// Recording fake of the system menu: each window may have one, whose appended
// items are kept for tests to read.
#pragma once

#include "framework/SystemMenu.h"

#include <string>
#include <vector>

namespace fake {

struct SystemMenuItem {
    afx::UINT flags;
    afx::UINT_PTR id;
    std::string text;
};

struct SystemMenuState {
    bool missing = false; // the window has no system menu
    std::vector<SystemMenuItem> items;
};

SystemMenuState& SystemMenu();
void ResetSystemMenu();
// The handle the fake GetSystemMenu gives.
afx::HMENU SystemMenuHandle();

} // namespace fake
