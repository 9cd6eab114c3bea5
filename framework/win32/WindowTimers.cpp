#include "framework/WindowTimers.h"

#include "framework/win32/Win32.h"

namespace afx::detail {

// The platform's timers already keep the contract: a new SetTimer of a running id
// replaces it and starts its period anew, at most one WM_TIMER of a timer waits,
// and KillTimer of a timer that does not run only returns false.
UINT_PTR StartWindowTimer(HWND hWnd, UINT_PTR nIDEvent, UINT nElapse) {
    return ::SetTimer(hWnd, nIDEvent, nElapse, nullptr);
}

BOOL StopWindowTimer(HWND hWnd, UINT_PTR nIDEvent) {
    return ::KillTimer(hWnd, nIDEvent);
}

} // namespace afx::detail
