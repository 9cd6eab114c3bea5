/*
 * GetSystemMenu hands out one made-up handle, or null when a test sets missing, and AppendMenu
 * keeps an item only when given that handle. The items gather in one shared list, whichever window
 * asked.
 */
#include "tests/fakes/FakeSystemMenu.h"

#include "tests/fakes/EventLog.h"

namespace fake {

SystemMenuState& SystemMenu() {
    static SystemMenuState state;
    return state;
}

void ResetSystemMenu() {
    SystemMenu() = SystemMenuState{};
}

const ResetWithAll kResetSystemMenu(&ResetSystemMenu);

afx::HMENU SystemMenuHandle() {
    return reinterpret_cast<afx::HMENU>(static_cast<std::uintptr_t>(0x5E0001));
}

} // namespace fake

namespace afx {

HMENU GetSystemMenu(HWND /*hWnd*/, BOOL bRevert) {
    fake::Record("GetSystemMenu", {bRevert});
    return fake::SystemMenu().missing ? nullptr : fake::SystemMenuHandle();
}

BOOL AppendMenu(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCTSTR lpszNewItem) {
    const std::string text = lpszNewItem ? lpszNewItem : "";
    // Logged before the handle is checked, so an attempt on a null menu shows in the event log but
    // not in items.
    fake::Record("AppendMenu", {static_cast<long long>(uFlags), static_cast<long long>(uIDNewItem)},
                 {text});
    if (hMenu != fake::SystemMenuHandle())
        return FALSE;
    fake::SystemMenu().items.push_back({uFlags, uIDNewItem, text});
    return TRUE;
}

} // namespace afx
