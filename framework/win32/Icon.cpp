#include "framework/Icon.h"

#include "framework/win32/Win32Window.h"

namespace afx {

HICON LoadIcon(UINT nIDResource) {
    // LR_SHARED: the system keeps one handle per resource and never needs it freed.
    const auto name =
        reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(nIDResource)));
    return static_cast<HICON>(
        ::LoadImageA(win32::ModuleInstance(), name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

} // namespace afx
