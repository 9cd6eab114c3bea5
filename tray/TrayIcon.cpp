/*
 * Keeps one notification-area icon for an owner window and turns the shell's mouse messages into
 * menu commands. AddIcon fills m_nid, which later changes, the removal and the notification
 * handler reuse, while m_bEnabled records whether the add succeeded and gates the calls that
 * change the icon. Greyed commands live in a set of their own, because each right click loads a
 * fresh menu that has to be greyed again.
 */
#include "tray/TrayIcon.h"

#include "framework/Icon.h"
#include "framework/Kernel.h"
#include "framework/Menu.h"
#include "framework/Notify.h"

#include <cstring>

using namespace afx;

namespace tray {

IMPLEMENT_DYNAMIC(CTrayIcon, CObject)

CTrayIcon::CTrayIcon() : m_bEnabled(FALSE), m_nid{} {}

CTrayIcon::~CTrayIcon() {
    DeleteIcon();
}

BOOL CTrayIcon::AddIcon(CWnd* pWnd, UINT uCallbackMessage, LPCTSTR szTip, HICON hIcon, UINT uID) {
    // The notification area exists from major version 4 on.
    if ((GetVersion() & 0xFFu) < 4) {
        m_bEnabled = FALSE;
        return FALSE;
    }
    if (!pWnd || !IsWindow(pWnd->GetSafeHwnd())) {
        m_bEnabled = FALSE;
        return FALSE;
    }
    m_nid.cbSize = NOTIFYICONDATA_V1_SIZE;
    m_nid.hWnd = pWnd->GetSafeHwnd();
    // The id serves twice: it names the icon to the shell and is the resource id of the menu that
    // OnTrayNotification loads.
    m_nid.uID = uID;
    m_nid.hIcon = hIcon;
    m_nid.uCallbackMessage = uCallbackMessage;
    m_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    CopyTip(szTip);
    m_bEnabled = Shell_NotifyIcon(NIM_ADD, &m_nid);
    // Commands may have been greyed before the icon existed; the host's menu gets them now.
    if (m_bEnabled)
        ApplyGreyed(GetSubMenu(GetNotifyIconHostMenu(m_nid.hWnd, m_nid.uID), 0));
    return m_bEnabled;
}

void CTrayIcon::EnableMenuItem(UINT nCommand, BOOL bEnable) {
    // Both branches tell whether the set really changed, so repeating a call does nothing more.
    // Without an icon the change is still recorded, for AddIcon to apply.
    const bool changed = bEnable ? m_greyed.erase(nCommand) > 0 : m_greyed.insert(nCommand).second;
    if (!changed || !m_bEnabled)
        return;
    if (const HMENU hPopup = GetSubMenu(GetNotifyIconHostMenu(m_nid.hWnd, m_nid.uID), 0))
        afx::EnableMenuItem(hPopup, nCommand, MF_BYCOMMAND | (bEnable ? MF_ENABLED : MF_GRAYED));
}

void CTrayIcon::ApplyGreyed(HMENU hPopup) const {
    if (!hPopup)
        return;
    for (const UINT command : m_greyed)
        afx::EnableMenuItem(hPopup, command, MF_BYCOMMAND | MF_GRAYED);
}

BOOL CTrayIcon::ChangeIcon(HICON hIcon) {
    if (!m_bEnabled)
        return FALSE;
    // Only the image is flagged, so the shell leaves the tip and the callback message as they
    // were.
    m_nid.uFlags = NIF_ICON;
    m_nid.hIcon = hIcon;
    return Shell_NotifyIcon(NIM_MODIFY, &m_nid);
}

BOOL CTrayIcon::ChangeIcon(WORD wIconId) {
    return ChangeIcon(LoadIcon(wIconId));
}

BOOL CTrayIcon::SetTip(LPCTSTR szTip) {
    if (!m_bEnabled)
        return FALSE;
    m_nid.uFlags = NIF_TIP;
    CopyTip(szTip);
    return Shell_NotifyIcon(NIM_MODIFY, &m_nid);
}

void CTrayIcon::CopyTip(LPCTSTR szTip) {
    // Longer tips are cut to what the field holds, keeping its closing NUL.
    std::memset(m_nid.szTip, 0, sizeof m_nid.szTip);
    if (szTip)
        std::strncpy(m_nid.szTip, szTip, sizeof m_nid.szTip - 1);
}

void CTrayIcon::DeleteIcon() {
    // Makes a second call, such as the destructor's after an explicit delete, do nothing.
    if (!m_bEnabled)
        return;
    m_nid.uFlags = 0;
    Shell_NotifyIcon(NIM_DELETE, &m_nid);
    m_bEnabled = FALSE;
}

// Returns 0 for another icon's id or when the menu cannot be loaded, otherwise 1, even for mouse
// messages that cause no action.
LRESULT CTrayIcon::OnTrayNotification(WPARAM wParam, LPARAM lParam) {
    if (wParam != m_nid.uID)
        return 0;
    const UINT mouseMessage = LOWORD(static_cast<std::uintptr_t>(lParam));
    if (mouseMessage == WM_RBUTTONUP) {
        CMenu menu;
        if (!menu.LoadMenu(m_nid.uID))
            return 0;
        CMenu* pSubMenu = menu.GetSubMenu(0);
        if (!pSubMenu) {
            menu.DestroyMenu();
            return 0;
        }
        pSubMenu->SetMenuDefaultItem(0, TRUE);
        ApplyGreyed(pSubMenu->GetSafeHmenu());
        POINT pos{};
        GetCursorPos(&pos);
        // The owner must be in the foreground, or the popup would stay open when the user clicks
        // elsewhere.
        SetForegroundWindow(m_nid.hWnd);
        pSubMenu->TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, pos.x, pos.y,
                                 CWnd::FromHandle(m_nid.hWnd));
        // A message after the menu, so that a later click elsewhere closes the
        // next popup (the platform's advice for notification-area menus).
        PostMessage(m_nid.hWnd, WM_USER, 0, 0);
        menu.DestroyMenu();
        return 1;
    }
    // The button's release of either click of a double-click counts too: what a click
    // does here (new mail seen) the double-click's Show/Hide does as well.
    if (mouseMessage == WM_LBUTTONUP) {
        if (m_onClick)
            m_onClick();
        return 1;
    }
    if (mouseMessage == WM_LBUTTONDBLCLK) {
        CMenu menu;
        if (!menu.LoadMenu(m_nid.uID))
            return 0;
        CMenu* pSubMenu = menu.GetSubMenu(0);
        if (!pSubMenu) {
            menu.DestroyMenu();
            return 0;
        }
        SetForegroundWindow(m_nid.hWnd);
        // The menu is loaded just to learn its first command and is never shown. SendMessage
        // returns after the owner has handled that command.
        const UINT uCommand = pSubMenu->GetMenuItemID(0);
        SendMessage(m_nid.hWnd, WM_COMMAND, uCommand, 0);
        menu.DestroyMenu();
        return 1;
    }
    // A greyed command does not run from the balloon either; the click then falls through to the
    // final return.
    if (mouseMessage == NIN_BALLOONUSERCLICK && m_nBalloonCommand &&
        !m_greyed.count(m_nBalloonCommand)) {
        SendMessage(m_nid.hWnd, WM_COMMAND, m_nBalloonCommand, 0);
        return 1;
    }
    return 1;
}

} // namespace tray
