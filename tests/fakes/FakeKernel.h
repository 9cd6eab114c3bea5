// Recording fake of the kernel concern: a chosen version, pauses only recorded.
#pragma once

#include "framework/Kernel.h"

namespace fake {

struct KernelState {
    afx::DWORD version = 0x0000000A; // major version in the low byte: 10
    const char* timeOfDay = "14:02";
};

KernelState& Kernel();

} // namespace fake
