// Whether the desktop shows notification-area icons at all.
//
// Linked, not chosen at run time: IsTrayHostPresent is defined by afx_TrayHost
// (framework/<backend>/TrayHost.cpp) in the program and again by fake_TrayHost
// (tests/fakes/FakeTrayHost.cpp) in the tests that link the fake in its place.
#pragma once

#include "framework/Types.h"

namespace afx {

// True while a tray host runs that shows the program's notification icons (on
// Windows the shell's taskbar; on Linux an XEmbed tray or a StatusNotifierItem
// host). Without one, a window hidden into the tray could never be reached again.
BOOL IsTrayHostPresent();

} // namespace afx
