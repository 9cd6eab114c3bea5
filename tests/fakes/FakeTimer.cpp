/*
 * Keeps timers as entries of one shared map, with no clock behind them. SetTimer adds an entry,
 * KillTimer removes it, and FireTimer dispatches WM_TIMER straight into the window before it
 * returns.
 */
#include "tests/fakes/FakeTimer.h"

#include "tests/fakes/EventLog.h"

#include <string>

using namespace afx;

namespace fake {

TimerState& Timers() {
    static TimerState state;
    return state;
}

void ResetTimers() {
    Timers() = TimerState{};
}

const ResetWithAll kResetTimers(&ResetTimers);

std::optional<UINT> TimerPeriod(const CWnd& wnd, UINT_PTR id) {
    const auto& running = Timers().running;
    const auto it = running.find({wnd.GetSafeHwnd(), id});
    if (it == running.end())
        return std::nullopt;
    return it->second;
}

bool FireTimer(CWnd& wnd, UINT_PTR id) {
    // The tick leaves the entry in place, so the timer runs on until KillTimer, which the handler
    // itself may call.
    if (!TimerPeriod(wnd, id))
        return false;
    wnd.Dispatch(WM_TIMER, id, 0);
    return true;
}

} // namespace fake

namespace afx {

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void* /*lpfnTimer*/) {
    fake::Record("SetTimer", {static_cast<long long>(nIDEvent), static_cast<long long>(nElapse)});
    // Setting a running timer again replaces its period instead of adding a second one.
    fake::Timers().running[{m_hWnd, nIDEvent}] = nElapse;
    return nIDEvent == 0 ? 1 : nIDEvent;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
    fake::Record("KillTimer", {static_cast<long long>(nIDEvent)});
    return fake::Timers().running.erase({m_hWnd, nIDEvent}) > 0 ? TRUE : FALSE;
}

} // namespace afx
