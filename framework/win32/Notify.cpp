#include "framework/Notify.h"

#include "framework/win32/Win32.h"

#include <shellapi.h>

#include <cstring>

namespace afx {

namespace {

// Copies text into a fixed field, cut to what it holds with its closing NUL.
template <std::size_t N> void CopyField(char (&field)[N], LPCTSTR text) {
    std::memset(field, 0, N);
    if (text)
        std::strncpy(field, text, N - 1);
}

} // namespace

// The balloon of the icon that Shell_NotifyIcon added: the shell keeps one per icon,
// so a new one replaces the old. The balloon's fields and flags need the structure's
// later versions; the full size of this build's headers is one of them.
static_assert(sizeof(NOTIFYICONDATAA) > NOTIFYICONDATAA_V2_SIZE,
              "hBalloonIcon is in the structure");

// The balloon's click needs no asking: the shell sends it to the icon's own callback
// message, which uClickMessage names.
BOOL ShowNotification(HWND hWnd, UINT uID, HICON hIcon, LPCTSTR lpszTitle, LPCTSTR lpszText,
                      UINT /*uClickMessage*/, LPCTSTR /*lpszActionLabel*/) {
    NOTIFYICONDATAA nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = hWnd;
    nid.uID = uID;
    nid.uFlags = NIF_INFO;
    CopyField(nid.szInfoTitle, lpszTitle);
    CopyField(nid.szInfo, lpszText);
    // NIIF_USER: the program's icon (hBalloonIcon), large; quiet hours hold it back.
    // No sound of the shell's: the program plays its own new-mail sound when set.
    nid.dwInfoFlags = NIIF_USER | NIIF_LARGE_ICON | NIIF_RESPECT_QUIET_TIME | NIIF_NOSOUND;
    nid.hIcon = hIcon;
    nid.hBalloonIcon = hIcon;
    return ::Shell_NotifyIconA(NIM_MODIFY, &nid);
}

CString TakeNotificationActivationToken() {
    return CString();
}

} // namespace afx
