// The Qt backend's tray icons. Internal to framework/qt (and its tests).
#pragma once

#include "framework/Shell.h"

class QSystemTrayIcon;

namespace afx::qt {

// The icon that Shell_NotifyIcon added for this owner and id, or null.
QSystemTrayIcon* TrayIconOf(HWND hWnd, UINT uID);

} // namespace afx::qt
