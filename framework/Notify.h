// Desktop notifications: the one message that the program shows outside its windows
// and its tray icon.
//
// Linked, not chosen at run time: every function declared here is defined by afx_Notify
// (framework/<backend>/Notify.cpp) in the program and again by fake_Notify
// (tests/fakes/FakeNotify.cpp) in the tests that link the fake in its place.
#pragma once

#include "framework/String.h"
#include "framework/Types.h"

namespace afx {

// The lParam of the tray icon's callback message when the user clicked its balloon.
constexpr UINT NIN_BALLOONUSERCLICK = 0x0400 + 5;

// Shows a desktop notification with a title, a text and the icon hIcon, in place of
// the one this program showed before: one at a time, never stacked. How long it
// stays is the desktop's notification service's choice; it plays no sound.
// Windows: the balloon of the notification-area icon uID of window hWnd (a toast on
// Windows 10 and 11, held back in quiet hours); without that icon nothing is shown.
// Linux: a notification of the freedesktop notification service, sent under the
// program's desktop file name, whose per-application settings can turn it off;
// without a service nothing is shown. Returns at once; FALSE when nothing can be
// shown (no such icon, no session bus), TRUE when the request went out.
// With uClickMessage, a click on it reaches hWnd as that message, posted, with
// wParam uID and lParam NIN_BALLOONUSERCLICK, as the tray icon's callback message
// carries it: Windows: the balloon's click, which the shell sends to the icon's
// callback message (give that one); Linux: the service's default action or the
// action labelled lpszActionLabel, offered only where the service lists "actions".
// Without it the notification offers nothing to click.
BOOL ShowNotification(HWND hWnd, UINT uID, HICON hIcon, LPCTSTR lpszTitle, LPCTSTR lpszText,
                      UINT uClickMessage = 0, LPCTSTR lpszActionLabel = nullptr);

// The activation token that the notification service gave with the last click, for
// the program the click starts (Linux; empty elsewhere, or when the service gave
// none); taken once.
CString TakeNotificationActivationToken();

} // namespace afx
