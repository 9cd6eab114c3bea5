#include "framework/Kernel.h"

#include <chrono>
#include <thread>

namespace afx {

DWORD GetVersion() {
    return 0x0000000A; // 10.0, as the Windows build sees it (framework/Kernel.h)
}

void Sleep(DWORD milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace afx
