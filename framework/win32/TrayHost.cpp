#include "framework/TrayHost.h"

#include "framework/win32/Win32.h"

namespace afx {

// The taskbar's window holds the notification area; without a shell (another
// shell, or none at all) there is no such window.
BOOL IsTrayHostPresent() {
    return ::FindWindowA("Shell_TrayWnd", nullptr) != nullptr ? TRUE : FALSE;
}

} // namespace afx
