#include "framework/Power.h"

#include "framework/win32/Win32.h"

#include <mutex>
#include <set>

// Windows sends WM_POWERBROADCAST to every top-level window, hidden ones too (the
// program's windows are all top-level), so there is nothing to start for the
// classic sleep. On machines that sleep in Modern Standby the message comes only to
// windows that registered for it, which Windows 8 and later offer: registered where
// the system has it, so that Windows 7 still loads the program.

namespace afx {

namespace {

using RegisterSuspendResume = void*(WINAPI*)(HANDLE recipient, DWORD flags);
constexpr DWORD kNotifyWindowHandle = 0x00000000; // DEVICE_NOTIFY_WINDOW_HANDLE

RegisterSuspendResume TheRegistration() {
    static const RegisterSuspendResume registration = [] {
        const ::HMODULE user32 = ::GetModuleHandleA("user32.dll");
        return user32 ? reinterpret_cast<RegisterSuspendResume>(reinterpret_cast<void*>(
                            ::GetProcAddress(user32, "RegisterSuspendResumeNotification")))
                      : nullptr;
    }();
    return registration;
}

} // namespace

BOOL WatchPowerEvents(HWND hWnd) {
    if (!::IsWindow(hWnd))
        return FALSE;
    // Once per window, kept for the program's life (its windows live as long).
    static std::mutex lock;
    static std::set<HWND> registered;
    const std::lock_guard<std::mutex> guard(lock);
    if (registered.insert(hWnd).second)
        if (const RegisterSuspendResume registration = TheRegistration())
            registration(hWnd, kNotifyWindowHandle);
    return TRUE;
}

} // namespace afx
