// The tray icon on Qt. Shell_NotifyIcon keeps one QSystemTrayIcon for each owner
// window and icon id: NIM_ADD makes it, NIM_MODIFY applies what NOTIFYICONDATA's
// uFlags name (NIF_ICON: the icon, NIF_TIP: the tooltip, NIF_MESSAGE: the callback
// message), NIM_DELETE removes it. Qt shows it on an XEmbed tray or on a
// StatusNotifierItem host over D-Bus. Its activations reach the owner as the callback
// message, posted, with the icon id as wParam and a mouse message as lParam, as the
// Windows shell sends them: the context click is WM_RBUTTONUP, the double-click
// WM_LBUTTONDBLCLK, a click WM_LBUTTONUP (on a StatusNotifierItem host, whose click
// opens a program, WM_LBUTTONDBLCLK), the middle click WM_MBUTTONUP. A
// StatusNotifierItem host draws the icon's menu itself: the icon's menu resource is
// given to it (GetNotifyIconHostMenu) and no WM_RBUTTONUP comes. All of it lives in
// Shell.cpp. Internal to framework/linux (and its tests).
#pragma once

#include "framework/Shell.h"

class QSystemTrayIcon;

namespace afx::qt {

// The icon that Shell_NotifyIcon added for this owner and id, or null.
QSystemTrayIcon* TrayIconOf(HWND hWnd, UINT uID);

} // namespace afx::qt
