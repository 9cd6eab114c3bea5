/*
 * Answers IsTrayHostPresent from one shared flag, which tests may clear and the reset sets back to
 * present.
 */
#include "tests/fakes/FakeTrayHost.h"

#include "tests/fakes/EventLog.h"

namespace fake {

TrayHostState& TrayHost() {
    static TrayHostState state;
    return state;
}

const ResetWithAll kResetTrayHost([] { TrayHost() = TrayHostState{}; });

} // namespace fake

namespace afx {

BOOL IsTrayHostPresent() {
    return fake::TrayHost().present ? TRUE : FALSE;
}

} // namespace afx
