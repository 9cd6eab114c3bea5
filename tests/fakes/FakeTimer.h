// Recording fake of the timer concern: timers that tick only when a test says so.
#pragma once

#include "framework/Wnd.h"

#include <map>
#include <optional>
#include <utility>

namespace fake {

struct TimerState {
    // The running timers, (window, id) to period in milliseconds.
    std::map<std::pair<afx::HWND, afx::UINT_PTR>, afx::UINT> running;
};

TimerState& Timers();
// Forgets every timer of earlier tests.
void ResetTimers();
// The period of a running timer of wnd, or nothing when it does not run.
std::optional<afx::UINT> TimerPeriod(const afx::CWnd& wnd, afx::UINT_PTR id);
// Delivers one tick of a running timer to its window as WM_TIMER, as the
// platform would; false (and nothing delivered) when the timer does not run.
bool FireTimer(afx::CWnd& wnd, afx::UINT_PTR id);

} // namespace fake
