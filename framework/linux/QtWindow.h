// Windows and their messages on Qt, and where the Linux backend translates each part
// of the Win32 surface that the program is written against.
//
// An HWND names a QWidget (a top-level window or a dialog's control), never reused.
// SendMessage calls the window's CWnd::Dispatch at once; PostMessage queues a QEvent
// that the event loop delivers to Dispatch later, on the window's thread, as a
// posted message is. The message numbers keep the Win32 values (framework/Messages.h).
//
//   Win32                               Qt, Linux                       where
//   HWND, Send/PostMessage, ShowWindow  QWidget, QEvent, show/hide      Wnd.cpp
//   WM_SYSCOMMAND's default (SC_CLOSE,  WM_CLOSE, showMinimized,        Wnd.cpp
//     SC_MINIMIZE, SC_RESTORE; the        showNormal
//     lowest four bits masked off)
//   the system menu (GetSystemMenu)     the window's context menu; a    SystemMenu.cpp
//                                         chosen item is WM_SYSCOMMAND
//   a dialog and its template           QDialog and its widgets         QtDialog.h
//   the close box, Enter, Esc           WM_SYSCOMMAND SC_CLOSE, IDOK,   Dialog.cpp
//                                         IDCANCEL as WM_COMMAND
//   HMENU, TrackPopupMenu, WM_COMMAND   QMenu, QAction, QMenu::exec     QtMenu.h
//   HICON, LoadIcon                     QIcon                           QtIcon.h
//   Shell_NotifyIcon (NIM_*,            QSystemTrayIcon; its clicks as  QtShell.h
//     NOTIFYICONDATA), the callback       mouse messages
//   the balloon, NIN_BALLOONUSERCLICK   org.freedesktop.Notifications,  Notify.cpp
//                                         its ActionInvoked signal
//   SetTimer, WM_TIMER                  QTimer, precise                 WindowTimers.cpp
//   WM_POWERBROADCAST                   logind's PrepareForSleep        Power.cpp
//   the IP helper's route changes       GLib's network monitor          Network.cpp
//   PlaySound (SND_RESOURCE)            libpulse-simple on a worker     Sound.cpp
//   the registry's profile functions    an INI file under XDG config    App.cpp
//   Protect (the data protection)       libsecret's key, libsodium      Protect.cpp
//
// Internal to framework/linux.
#pragma once

#include "framework/Wnd.h"

class QWidget;

namespace afx::qt {

// A new handle for widget, attached to wnd (wnd->m_hWnd is set). Handles are
// never reused, so a stale one never names a later window.
HWND Attach(CWnd* wnd, QWidget* widget);
// The handle ends: IsWindow is false for it from now on; wnd->m_hWnd is cleared.
void Detach(CWnd* wnd);
QWidget* WidgetOf(HWND hWnd);

} // namespace afx::qt
