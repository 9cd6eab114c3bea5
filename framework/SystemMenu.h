// The window's own menu (the system menu of the title bar), and items the program
// appends to it. Its commands reach the window as WM_SYSCOMMAND with the item's id.
//
// Linked, not chosen at run time: every function declared here is defined by
// afx_SystemMenu (framework/<backend>/SystemMenu.cpp) in the program and again by
// fake_SystemMenu (tests/fakes/FakeSystemMenu.cpp) in the tests that link the fake in
// its place.
#pragma once

#include "framework/Types.h"

namespace afx {

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_SEPARATOR = 0x0800;

// The window's system menu, to be extended (bRevert FALSE), or null when the
// window has none. The handle belongs to the window and is never destroyed by
// the program. On Linux, where a window manager's window menu cannot be
// extended, it is the window's context menu (a right-click on its background):
// it holds only the appended items.
HMENU GetSystemMenu(HWND hWnd, BOOL bRevert);
// Appends a separator (MF_SEPARATOR) or a text item (MF_STRING) with command id
// uIDNewItem and text lpszNewItem at the end of hMenu.
BOOL AppendMenu(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);

} // namespace afx
