// libFuzzer entry: the header reader (tests/fuzz/FuzzChecks.h).
#include "tests/fuzz/FuzzChecks.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        fuzz::CheckMailHeader(data, size);
    } catch (const fuzz::Failure& failure) {
        std::fprintf(stderr, "wrong result: %s\n", failure.what());
        std::abort(); // libFuzzer keeps the input as a crash
    }
    return 0;
}
