#include "framework/Worker.h"
#include "framework/win32/Win32.h"

namespace afx {

namespace detail {

void PrepareWorkerPosting() {} // the system's posting needs nothing

} // namespace detail

BOOL PostMessageFromAnyThread(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The system's own posting is safe from any thread.
    return ::PostMessageA(reinterpret_cast<::HWND>(hWnd), message, wParam, lParam);
}

} // namespace afx
