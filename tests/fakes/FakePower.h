// Recording fake of the power events concern: the test says when the machine sleeps
// and wakes.
#pragma once

#include "framework/Power.h"

#include <vector>

namespace fake {

struct PowerState {
    std::vector<afx::HWND> watched; // in the order of the calls, once each
    afx::BOOL result = 1;           // what WatchPowerEvents answers
};

PowerState& Power();
void ResetPower();
// Posts WM_POWERBROADCAST with event (PBT_APMSUSPEND, PBT_APMRESUMEAUTOMATIC) to
// every watched window, through the fake Wnd's queue (fake::PumpPosted delivers).
void PowerEvent(afx::WPARAM event);

} // namespace fake
