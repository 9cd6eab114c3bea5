// Recording fake of the menu concern: menus are built from the real menu table
// (framework/Resource.h) without a window system; a popup "opens" and closes at once,
// optionally with a chosen command, which reaches the owner as a posted WM_COMMAND.
#pragma once

#include "framework/Menu.h"

#include <functional>
#include <set>
#include <vector>

namespace fake {

struct TrackedPopup {
    afx::UINT flags;
    int x;
    int y;
    afx::HWND owner;
    int defaultPosition;        // the popup's default item when it opened; -1: none
    std::set<afx::UINT> greyed; // the commands greyed when it opened
};

struct MenuState {
    bool missingMenu = false;        // LoadMenu finds no menu resource
    bool missingPopup = false;       // the loaded menu has no popup at position 0
    afx::UINT chosenCommand = 0;     // the item the user picks (not when greyed); 0: none
    std::function<void()> whileOpen; // runs while a popup is open (its menu loop)
    std::vector<TrackedPopup> tracked;
    int liveMenus = 0; // menus loaded and not yet destroyed
};

MenuState& Menu();
void ResetMenu();

} // namespace fake
