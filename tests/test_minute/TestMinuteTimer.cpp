// The timer concern of the end-to-end tests' copy of the program: a period of whole
// minutes runs MOBRIK_TEST_MINUTE_MS a minute, so that several check periods fit
// into one test; every other period (the revert's 3.5 s) keeps its length.
#include "framework/WindowTimers.h"
#include "framework/Wnd.h"

namespace afx {

namespace {

constexpr UINT kMsPerMinute = 60000;

UINT TestPeriod(UINT nElapse) {
    if (nElapse == 0 || nElapse % kMsPerMinute != 0)
        return nElapse;
    return nElapse / kMsPerMinute * MOBRIK_TEST_MINUTE_MS;
}

} // namespace

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void* /*lpfnTimer*/) {
    return detail::StartWindowTimer(m_hWnd, nIDEvent, TestPeriod(nElapse));
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
    return detail::StopWindowTimer(m_hWnd, nIDEvent);
}

} // namespace afx
