// What the soak test samples of its own process.
#pragma once

namespace soak {

struct Sample {
    long long residentKb = -1; // resident memory; -1 where it cannot be read
    int openHandles = -1;      // open file descriptors (Windows: handles); -1 likewise
    long long heapBytes = -1;  // bytes allocated and not freed (glibc); -1 likewise
};

Sample TakeSample();

} // namespace soak
