// Kernel services the system calls directly.
//
// Linked, not chosen at run time: every function declared here is defined by afx_Kernel
// (framework/<backend>/Kernel.cpp) in the program and again by fake_Kernel
// (tests/fakes/FakeKernel.cpp) in the tests that link the fake in its place.
#pragma once

#include "framework/String.h"
#include "framework/Types.h"

namespace afx {

// The operating system's version in the layout of the Win32 call: the low byte
// is the major version number, the next the minor. Windows gives what it tells
// a program whose manifest names Windows 10. Linux gives the same fixed 10.0:
// the kernel's own number says nothing of the desktop, and every desktop the
// Linux build runs on has what the program looks for (a notification area).
DWORD GetVersion();
// Pauses the calling thread; nothing is handled meanwhile.
void Sleep(DWORD milliseconds);
// The local time of day in hours and minutes, written as the user's settings write
// it ("14:02", "2:02 PM").
CString GetTimeOfDayText();

} // namespace afx
