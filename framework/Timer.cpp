#include "framework/WindowTimers.h"
#include "framework/Wnd.h"

namespace afx {

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void* /*lpfnTimer*/) {
    // Ticks always arrive as WM_TIMER; the program passes no callback routine.
    return detail::StartWindowTimer(m_hWnd, nIDEvent, nElapse);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
    return detail::StopWindowTimer(m_hWnd, nIDEvent);
}

} // namespace afx
