#include "framework/Icon.h"

#include "framework/win32/Win32Icon.h"

#include "framework/win32/Win32Window.h"

#include <map>
#include <utility>

namespace afx {

namespace {

LPCSTR ResourceName(UINT id) {
    return reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(id)));
}

// The resource behind each handle that LoadIcon handed out.
std::map<HICON, UINT>& IdsOfHandles() {
    static std::map<HICON, UINT> ids;
    return ids;
}

// Per-monitor DPI functions exist from Windows 10 1607 on; before, the system's
// own scale is the one.
template <typename Function> Function User32(const char* name) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("user32.dll"), name)));
}

// The notification area lies on the primary screen's taskbar. Asked as a
// per-monitor aware thread, whatever the program's own awareness, for the pixels
// the shell really draws.
UINT TrayDpi() {
    using SetContext = DPI_AWARENESS_CONTEXT(WINAPI*)(DPI_AWARENESS_CONTEXT);
    using ForWindow = UINT(WINAPI*)(::HWND);
    using ForSystem = UINT(WINAPI*)();
    static const auto setContext = User32<SetContext>("SetThreadDpiAwarenessContext");
    static const auto forWindow = User32<ForWindow>("GetDpiForWindow");
    static const auto forSystem = User32<ForSystem>("GetDpiForSystem");
    if (!setContext || !forWindow || !forSystem)
        return 0;
    const DPI_AWARENESS_CONTEXT before = setContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    UINT dpi = 0;
    if (const ::HWND taskbar = ::FindWindowA("Shell_TrayWnd", nullptr))
        dpi = forWindow(taskbar);
    if (dpi == 0)
        dpi = forSystem();
    if (before)
        setContext(before);
    return dpi;
}

int SmallIconSize() {
    using ForDpi = int(WINAPI*)(int, UINT);
    static const auto forDpi = User32<ForDpi>("GetSystemMetricsForDpi");
    const UINT dpi = TrayDpi();
    return forDpi && dpi ? forDpi(SM_CXSMICON, dpi) : ::GetSystemMetrics(SM_CXSMICON);
}

} // namespace

HICON LoadIcon(UINT nIDResource) {
    // LR_SHARED: the system keeps one handle per resource and never needs it freed.
    const auto icon =
        static_cast<HICON>(::LoadImageA(win32::ModuleInstance(), ResourceName(nIDResource),
                                        IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    if (icon)
        IdsOfHandles()[icon] = nIDResource;
    return icon;
}

namespace win32 {

HICON TrayImage(HICON icon) {
    const auto known = IdsOfHandles().find(icon);
    if (known == IdsOfHandles().end())
        return icon;
    // Not shared: a shared handle is the first size loaded, whatever size is asked.
    static std::map<std::pair<UINT, int>, HICON> images;
    const int size = SmallIconSize();
    HICON& image = images[{known->second, size}];
    if (!image)
        image = static_cast<HICON>(
            ::LoadImageA(ModuleInstance(), ResourceName(known->second), IMAGE_ICON, size, size, 0));
    return image ? image : icon;
}

} // namespace win32

} // namespace afx
