/*
 * Hands both menu calls to the Win32 ANSI functions; the leading :: keeps each from calling
 * itself.
 */
#include "framework/SystemMenu.h"

#include "framework/win32/Win32.h"

namespace afx {

HMENU GetSystemMenu(HWND hWnd, BOOL bRevert) {
    return ::GetSystemMenu(hWnd, bRevert);
}

BOOL AppendMenu(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCTSTR lpszNewItem) {
    return ::AppendMenuA(hMenu, uFlags, uIDNewItem, lpszNewItem);
}

} // namespace afx
