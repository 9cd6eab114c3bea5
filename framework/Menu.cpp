/*
 * Wraps menu handles in objects that know whether they must free them. LoadMenu makes its object
 * the owner of the handle, while GetSubMenu hands out non-owning wrappers kept in m_popups.
 * Loading again goes through DestroyMenu just as destruction does, so either one ends the pointers
 * that GetSubMenu gave.
 */
#include "framework/Menu.h"

#include "framework/Wnd.h"

namespace afx {

CMenu::~CMenu() {
    DestroyMenu();
}

BOOL CMenu::LoadMenu(UINT nIDResource) {
    DestroyMenu();
    m_hMenu = afx::LoadMenu(nIDResource);
    m_bOwnsMenu = m_hMenu != nullptr;
    return m_hMenu ? TRUE : FALSE;
}

CMenu* CMenu::GetSubMenu(int nPos) {
    const HMENU hPopup = afx::GetSubMenu(m_hMenu, nPos);
    if (!hPopup)
        return nullptr;
    // A popup asked for twice gives the same wrapper. The list holds pointers, so its growth does
    // not move wrappers already handed out.
    for (const auto& popup : m_popups)
        if (popup->m_hMenu == hPopup)
            return popup.get();
    auto popup = std::make_unique<CMenu>();
    popup->m_hMenu = hPopup;
    m_popups.push_back(std::move(popup));
    return m_popups.back().get();
}

BOOL CMenu::SetMenuDefaultItem(UINT uItem, BOOL fByPos) {
    return afx::SetMenuDefaultItem(m_hMenu, uItem, fByPos ? 1u : 0u);
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, const RECT* lpRect) {
    return afx::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd ? pWnd->GetSafeHwnd() : nullptr,
                               lpRect);
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable) {
    return afx::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable);
}

UINT CMenu::GetMenuItemID(int nPos) const {
    return afx::GetMenuItemID(m_hMenu, nPos);
}

BOOL CMenu::DestroyMenu() {
    m_popups.clear();
    if (!m_hMenu)
        return FALSE;
    const BOOL destroyed = m_bOwnsMenu ? afx::DestroyMenu(m_hMenu) : TRUE;
    m_hMenu = nullptr;
    m_bOwnsMenu = false;
    return destroyed;
}

} // namespace afx
