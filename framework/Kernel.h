// Kernel services the system calls directly.
#pragma once

#include "framework/Types.h"

namespace afx {

// The operating system's version; the low byte is the major version number.
DWORD GetVersion();
// Pauses the calling thread; nothing is handled meanwhile.
void Sleep(DWORD milliseconds);

} // namespace afx
