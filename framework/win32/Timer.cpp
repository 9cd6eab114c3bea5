#include "framework/Wnd.h"

#include "framework/win32/Win32.h"

namespace afx {

// The platform's timers already keep the contract: a new SetTimer of a running id
// replaces it and starts its period anew, at most one WM_TIMER of a timer waits,
// and KillTimer of a timer that does not run only returns false.
UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void* /*lpfnTimer*/) {
    // Ticks always arrive as WM_TIMER; the program passes no callback routine.
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, nullptr);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
    return ::KillTimer(m_hWnd, nIDEvent);
}

} // namespace afx
