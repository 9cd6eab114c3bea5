// Menus built from the program's menu table (framework/Resource.h), and popup menus.
//
// Linked, not chosen at run time: the free functions (LoadMenu to DestroyMenu) are
// defined by afx_Menu's backend share (framework/<backend>/Menu.cpp) in the program and
// again by fake_Menu (tests/fakes/FakeMenu.cpp) in the tests that link the fake in its
// place; CMenu over them (framework/Menu.cpp) is the same in both.
#pragma once

#include "framework/Types.h"

#include <memory>
#include <vector>

namespace afx {

class CWnd;

// TrackPopupMenu flags: the popup's top left corner at the point, items chosen
// with the left button.
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_LEFTBUTTON = 0x0000;

// EnableMenuItem: the item named by its command id (in the menu or any of its
// popups), enabled or greyed.
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;

// A new menu built from menu resource nIDResource, or null when there is none.
HMENU LoadMenu(UINT nIDResource);
// The popup at position nPos of hMenu, or null when that item is no popup.
HMENU GetSubMenu(HMENU hMenu, int nPos);
// Makes the item (a position when fByPos, else a command id) hMenu's default
// item, drawn in bold; uItem (UINT)-1 clears it.
BOOL SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos);
// Shows popup hMenu at (x, y) and returns when it closes. A chosen item's command
// reaches hWnd as WM_COMMAND (posted, as the platform's menu loop does).
BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd,
                    const RECT* prcRect);
// Enables (MF_ENABLED) or greys (MF_GRAYED) the item with command id uIDEnableItem
// (MF_BYCOMMAND) in hMenu and its popups: a greyed item is shown but cannot be
// chosen. Its former state (MF_ENABLED or MF_GRAYED), or (UINT)-1 when no item has
// that id.
UINT EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
// The command id of the item at nPos: 0 for a separator, (UINT)-1 for a popup
// or no item.
UINT GetMenuItemID(HMENU hMenu, int nPos);
// Frees the menu and its popups.
BOOL DestroyMenu(HMENU hMenu);

class CMenu {
public:
    CMenu() = default;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;
    // A menu still loaded is destroyed.
    ~CMenu();

    HMENU m_hMenu = nullptr;
    HMENU GetSafeHmenu() const { return m_hMenu; }

    BOOL LoadMenu(UINT nIDResource);
    // The popup at nPos, valid until this menu is destroyed; null when none.
    CMenu* GetSubMenu(int nPos);
    BOOL SetMenuDefaultItem(UINT uItem, BOOL fByPos = FALSE);
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, const RECT* lpRect = nullptr);
    UINT GetMenuItemID(int nPos) const;
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    BOOL DestroyMenu();

private:
    // Popups belong to their menu: their wrappers never destroy them.
    bool m_bOwnsMenu = false;
    std::vector<std::unique_ptr<CMenu>> m_popups;
};

} // namespace afx
