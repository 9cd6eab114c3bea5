/*
 * Takes its figures from glibc's allocator and /proc/self; heapBytes stays -1 without glibc, and
 * residentKb does if no VmRSS line is found.
 */
#include "tests/soak/Sampling.h"

#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace soak {

Sample TakeSample() {
    Sample sample;
#if defined(__GLIBC__)
    sample.heapBytes = static_cast<long long>(mallinfo2().uordblks);
#endif
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            sample.residentKb = std::stoll(line.substr(6));
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    sample.openHandles = count - 1; // the directory being listed
    return sample;
}

} // namespace soak
