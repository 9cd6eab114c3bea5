// Desktop notifications: the one message that the program shows outside its windows
// and its tray icon.
#pragma once

#include "framework/Types.h"

namespace afx {

// Shows a desktop notification with a title, a text and the icon hIcon, in place of
// the one this program showed before: one at a time, never stacked. How long it
// stays is the desktop's notification service's choice; it plays no sound.
// Windows: the balloon of the notification-area icon uID of window hWnd (a toast on
// Windows 10 and 11, held back in quiet hours); without that icon nothing is shown.
// Linux: a notification of the freedesktop notification service, sent under the
// program's desktop file name, whose per-application settings can turn it off;
// without a service nothing is shown. Returns at once; FALSE when nothing can be
// shown (no such icon, no session bus), TRUE when the request went out.
BOOL ShowNotification(HWND hWnd, UINT uID, HICON hIcon, LPCTSTR lpszTitle, LPCTSTR lpszText);

} // namespace afx
