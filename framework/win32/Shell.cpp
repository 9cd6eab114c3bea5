#include "framework/Shell.h"

#include "framework/win32/Win32.h"

#include <shellapi.h>

#include <cstring>

// <shellapi.h> names the A/W variants with macros that would rename ours.
#undef NOTIFYICONDATA
#undef NOTIFYICONDATA_V1_SIZE
#undef Shell_NotifyIcon

namespace afx {

// The framework's icon data has the first version's fields; the platform's
// structure of this build (64-bit pointers) knows that version by its own size.
BOOL Shell_NotifyIcon(DWORD dwMessage, NOTIFYICONDATA* lpData) {
    if (!lpData)
        return FALSE;
    NOTIFYICONDATAA nid{};
    nid.cbSize = NOTIFYICONDATAA_V1_SIZE;
    nid.hWnd = lpData->hWnd;
    nid.uID = lpData->uID;
    nid.uFlags = lpData->uFlags;
    nid.uCallbackMessage = lpData->uCallbackMessage;
    nid.hIcon = lpData->hIcon;
    static_assert(sizeof nid.szTip >= sizeof lpData->szTip);
    std::memcpy(nid.szTip, lpData->szTip, sizeof lpData->szTip);
    nid.szTip[sizeof lpData->szTip - 1] = '\0';
    return ::Shell_NotifyIconA(dwMessage, &nid);
}

} // namespace afx
