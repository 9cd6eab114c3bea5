/*
 * Keeps a list of watching windows and posts each power event to them, so a window must have
 * registered before the event is raised.
 */
#include "tests/fakes/FakePower.h"

#include "tests/fakes/EventLog.h"

#include "framework/Wnd.h"

#include <algorithm>

using namespace afx;

namespace fake {

PowerState& Power() {
    static PowerState state;
    return state;
}

void ResetPower() {
    Power() = PowerState{};
}

const ResetWithAll kResetPower(&ResetPower);

void PowerEvent(WPARAM event) {
    for (HWND hWnd : Power().watched)
        afx::PostMessage(hWnd, WM_POWERBROADCAST, event, 0);
}

} // namespace fake

namespace afx {

BOOL WatchPowerEvents(HWND hWnd) {
    const BOOL result = fake::Power().result;
    fake::Record("WatchPowerEvents", {}, {}, !result);
    auto& watched = fake::Power().watched;
    // A repeated call still succeeds but adds nothing, so one event posts one message per window.
    if (result && std::find(watched.begin(), watched.end(), hWnd) == watched.end())
        watched.push_back(hWnd);
    return result;
}

} // namespace afx
