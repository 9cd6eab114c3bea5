// The machine going to sleep and waking, as the window's messages.
//
// Linked, not chosen at run time: WatchPowerEvents is defined by afx_Power
// (framework/<backend>/Power.cpp) in the program and again by fake_Power
// (tests/fakes/FakePower.cpp) in the tests that link the fake in its place.
#pragma once

#include "framework/Types.h"

namespace afx {

constexpr UINT WM_POWERBROADCAST = 0x0218;
constexpr WPARAM PBT_APMSUSPEND = 0x0004;
constexpr WPARAM PBT_APMRESUMEAUTOMATIC = 0x0012;

// From now on the window hears of the machine going to sleep and waking as
// WM_POWERBROADCAST with PBT_APMSUSPEND / PBT_APMRESUMEAUTOMATIC (lParam 0), on the
// window's thread, also while it is hidden. Windows sends it to every top-level
// window of its own accord. Linux: logind's PrepareForSleep(true/false) on the
// system bus (org.freedesktop.login1.Manager), posted to the window. FALSE when the
// platform offers no such events (no system bus): nothing else changes. A window
// watched twice hears each event once.
BOOL WatchPowerEvents(HWND hWnd);

} // namespace afx
