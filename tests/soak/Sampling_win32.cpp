// Kept apart from the test itself, so that no file mixes <windows.h> with the
// Part headers' `using namespace afx`.
#include "tests/soak/Sampling.h"

#include <windows.h>

#include <psapi.h>

#include <cstdint>

namespace soak {

Sample TakeSample() {
    Sample sample;
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory))
        sample.residentKb = static_cast<long long>(memory.WorkingSetSize / 1024);
    DWORD handles = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &handles) && handles > 0) {
        sample.openHandles = static_cast<int>(handles);
    } else if (const HANDLE probe = CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
        // Wine counts no handles; it numbers a new one from the lowest free slot, so
        // that number grows with every handle left open.
        sample.openHandles = static_cast<int>(reinterpret_cast<std::uintptr_t>(probe) / 4);
        CloseHandle(probe);
    }
    return sample;
}

} // namespace soak
