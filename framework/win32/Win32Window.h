// How the Win32 backend attaches window objects to real windows. Internal.
#pragma once

#include "framework/Wnd.h"

#include "framework/win32/Win32.h"

namespace afx::win32 {

// Routes every further message of hWnd to wnd (subclassing the window); the
// window's previous procedure becomes wnd's default handling.
void Attach(CWnd* wnd, ::HWND hWnd);
// Set on a dialog's window while its hidden start lasts (CDialog::StartHidden);
// the program's own ShowWindow ends it.
constexpr const char* kHiddenStartProperty = "MobrikHiddenStart";
HINSTANCE ModuleInstance();

} // namespace afx::win32
