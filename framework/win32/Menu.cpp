/*
 * Builds Win32 menus from the program's own resource tables and forwards the other menu calls to
 * the system. LoadMenu makes a bar and fills one popup after another, giving back either the whole
 * menu or null. The caller owns the bar; destroying it destroys the attached popups too.
 */
#include "framework/Menu.h"
#include "framework/Resource.h"

#include "framework/win32/Win32.h"

namespace afx {

HMENU LoadMenu(UINT nIDResource) {
    const MenuResource* resource = FindMenuResource(nIDResource);
    if (!resource)
        return nullptr;
    ::HMENU bar = ::CreateMenu();
    if (!bar)
        return nullptr;
    for (const MenuPopup& popup : resource->popups) {
        ::HMENU popupMenu = ::CreatePopupMenu();
        bool built = popupMenu != nullptr;
        for (const MenuItem& item : popup.items) {
            if (!built)
                break;
            // An item without text becomes a separator. The first failed append ends the loop
            // through built.
            built = item.text ? ::AppendMenuA(popupMenu, MF_STRING, item.id, item.text)
                              : ::AppendMenuA(popupMenu, MF_SEPARATOR, 0, nullptr);
        }
        if (built)
            built =
                ::AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popupMenu), popup.caption);
        if (!built) {
            // This popup is not attached to the bar yet, so destroying the bar would not free it;
            // the earlier ones go with the bar.
            if (popupMenu)
                ::DestroyMenu(popupMenu);
            ::DestroyMenu(bar);
            return nullptr;
        }
    }
    return bar;
}

HMENU GetSubMenu(HMENU hMenu, int nPos) {
    return ::GetSubMenu(hMenu, nPos);
}

BOOL SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos) {
    return ::SetMenuDefaultItem(hMenu, uItem, fByPos);
}

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd,
                    const RECT* prcRect) {
    static_assert(sizeof(RECT) == sizeof(::RECT));
    return ::TrackPopupMenu(hMenu, uFlags, x, y, nReserved, hWnd,
                            reinterpret_cast<const ::RECT*>(prcRect));
}

UINT EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
    const BOOL former = ::EnableMenuItem(hMenu, uIDEnableItem, uEnable);
    // -1 means no such item and passes through unmasked; otherwise only the grayed bit stays, so a
    // former state of 3 (grayed and disabled) returns 1.
    return former == -1 ? static_cast<UINT>(-1) : static_cast<UINT>(former) & MF_GRAYED;
}

UINT GetMenuItemID(HMENU hMenu, int nPos) {
    return ::GetMenuItemID(hMenu, nPos);
}

BOOL DestroyMenu(HMENU hMenu) {
    return ::DestroyMenu(hMenu);
}

} // namespace afx
