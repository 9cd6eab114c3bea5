#include "framework/Kernel.h"

#include <sys/utsname.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace afx {

DWORD GetVersion() {
    // The kernel's major and minor number, in the layout of the Win32 call.
    utsname name{};
    if (uname(&name) != 0)
        return 0;
    char* rest = nullptr;
    const unsigned long major = std::strtoul(name.release, &rest, 10);
    const unsigned long minor = rest && *rest == '.' ? std::strtoul(rest + 1, nullptr, 10) : 0;
    return static_cast<DWORD>((major & 0xFFu) | ((minor & 0xFFu) << 8));
}

void Sleep(DWORD milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace afx
