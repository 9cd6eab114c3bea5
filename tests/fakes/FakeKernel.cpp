/*
 * Answers version and time of day from a shared state that tests set; Sleep logs its duration and
 * returns at once, so tests never wait.
 */
#include "tests/fakes/FakeKernel.h"

#include "tests/fakes/EventLog.h"

#include <string>

namespace fake {

KernelState& Kernel() {
    static KernelState state;
    return state;
}

const ResetWithAll kResetKernel([] { Kernel() = KernelState{}; });

} // namespace fake

namespace afx {

DWORD GetVersion() {
    return fake::Kernel().version;
}

void Sleep(DWORD milliseconds) {
    fake::Record("Sleep", {static_cast<long long>(milliseconds)});
}

CString GetTimeOfDayText() {
    return fake::Kernel().timeOfDay;
}

} // namespace afx
