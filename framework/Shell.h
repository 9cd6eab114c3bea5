// The shell's notification area.
//
// Linked, not chosen at run time: every function declared here is defined by afx_Shell
// (framework/<backend>/Shell.cpp) in the program and again by fake_Shell
// (tests/fakes/FakeShell.cpp) in the tests that link the fake in its place.
#pragma once

#include "framework/Types.h"

namespace afx {

constexpr DWORD NIM_ADD = 0x00000000;
constexpr DWORD NIM_MODIFY = 0x00000001;
constexpr DWORD NIM_DELETE = 0x00000002;

constexpr UINT NIF_MESSAGE = 0x00000001;
constexpr UINT NIF_ICON = 0x00000002;
constexpr UINT NIF_TIP = 0x00000004;

// The first version of the platform's icon data, with its 64-byte tip.
struct NOTIFYICONDATA {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    char szTip[64];
};

// The size the platform knows the first version by, whatever this build's pointer size.
constexpr DWORD NOTIFYICONDATA_V1_SIZE = 88;

BOOL Shell_NotifyIcon(DWORD dwMessage, NOTIFYICONDATA* lpData);

// The menu that the tray host draws itself for the icon (a StatusNotifierItem host
// on Linux: the icon's menu resource, loaded at NIM_ADD), or null where the owner's
// popup is the menu. Valid while the icon lives.
HMENU GetNotifyIconHostMenu(HWND hWnd, UINT uID);

} // namespace afx
