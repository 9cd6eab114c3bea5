#include "tests/fakes/FakeTrayHost.h"

namespace fake {

TrayHostState& TrayHost() {
    static TrayHostState state;
    return state;
}

} // namespace fake

namespace afx {

BOOL IsTrayHostPresent() {
    return fake::TrayHost().present ? TRUE : FALSE;
}

} // namespace afx
