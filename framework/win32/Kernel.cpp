/*
 * Passes the version query and the sleep straight to Windows.
 */
#include "framework/Kernel.h"

#include "framework/win32/Win32.h"

namespace afx {

DWORD GetVersion() {
    return ::GetVersion();
}

void Sleep(DWORD milliseconds) {
    ::Sleep(milliseconds);
}

} // namespace afx
