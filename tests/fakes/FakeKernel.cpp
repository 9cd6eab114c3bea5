#include "tests/fakes/FakeKernel.h"

#include "tests/fakes/EventLog.h"

#include <string>

namespace fake {

KernelState& Kernel() {
    static KernelState state;
    return state;
}

} // namespace fake

namespace afx {

DWORD GetVersion() {
    return fake::Kernel().version;
}

void Sleep(DWORD milliseconds) {
    fake::Record("Sleep(" + std::to_string(milliseconds) + ")");
}

} // namespace afx
