// The platform's window timers, under CWnd::SetTimer and KillTimer (Wnd.h), with
// their contract: ticks arrive as WM_TIMER to the window, a new start of a running
// id replaces it and starts its period anew, at most one tick of a timer waits.
// Apart from CWnd so that a test build of the timer concern reaches the same timers.
#pragma once

#include "framework/Types.h"

namespace afx::detail {

UINT_PTR StartWindowTimer(HWND hWnd, UINT_PTR nIDEvent, UINT nElapse);
BOOL StopWindowTimer(HWND hWnd, UINT_PTR nIDEvent);

} // namespace afx::detail
