/*
 * Answers LoadIcon with handles computed from the id instead of real images, logging each request
 * first.
 */
#include "tests/fakes/FakeIcon.h"

#include "tests/fakes/EventLog.h"

#include <string>

namespace fake {

IconState& Icon() {
    static IconState state;
    return state;
}

void ResetIcon() {
    Icon() = IconState{};
}

const ResetWithAll kResetIcon(&ResetIcon);

} // namespace fake

namespace afx {

HICON LoadIcon(UINT nIDResource) {
    fake::Record("LoadIcon", {static_cast<long long>(nIDResource)});
    // Ids above 0xFFFF are refused because IconIdOf could not turn their handles back.
    if (nIDResource == 0 || nIDResource > 0xFFFFu || fake::Icon().missing.count(nIDResource))
        return nullptr;
    return fake::IconHandle(nIDResource);
}

} // namespace afx
