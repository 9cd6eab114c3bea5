// The shell's notification area. The shell forgets every icon when it restarts
// (after a crash, an update, a change of the screen's scale) and then broadcasts
// "TaskbarCreated" to the top-level windows: each icon it had accepted is added
// again, as last handed to it, so that a hidden program stays within reach.
#include "framework/Shell.h"
#include "framework/win32/Win32Icon.h"

#include "framework/win32/Win32.h"

#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <vector>

// <shellapi.h> names the A/W variants with macros that would rename ours.
#undef NOTIFYICONDATA
#undef NOTIFYICONDATA_V1_SIZE
#undef Shell_NotifyIcon

namespace afx {

namespace {

constexpr const char* kWatcherClass = "MobrikShellWatcher";

// Each icon that the shell accepted and that was not deleted, with its image (as
// the program named it), tip and callback as they are now.
std::vector<NOTIFYICONDATAA>& Icons() {
    static std::vector<NOTIFYICONDATAA> icons;
    return icons;
}

std::vector<NOTIFYICONDATAA>::iterator Find(const NOTIFYICONDATAA& nid) {
    return std::find_if(Icons().begin(), Icons().end(), [&](const NOTIFYICONDATAA& known) {
        return known.hWnd == nid.hWnd && known.uID == nid.uID;
    });
}

// What a change names, the icon takes on, whether or not the shell took it: it
// may be just restarting.
void Remember(DWORD dwMessage, const NOTIFYICONDATAA& nid, BOOL accepted) {
    const auto known = Find(nid);
    switch (dwMessage) {
    case NIM_ADD:
        if (!accepted)
            return;
        if (known != Icons().end())
            *known = nid;
        else
            Icons().push_back(nid);
        return;
    case NIM_MODIFY:
        if (known == Icons().end())
            return;
        if (nid.uFlags & NIF_ICON)
            known->hIcon = nid.hIcon;
        if (nid.uFlags & NIF_MESSAGE)
            known->uCallbackMessage = nid.uCallbackMessage;
        if (nid.uFlags & NIF_TIP)
            std::memcpy(known->szTip, nid.szTip, sizeof known->szTip);
        return;
    case NIM_DELETE:
        if (known != Icons().end())
            Icons().erase(known);
        return;
    default:
        return;
    }
}

void AddAgain() {
    auto& icons = Icons();
    // An owner that is gone takes its icon with it.
    icons.erase(std::remove_if(icons.begin(), icons.end(),
                               [](const NOTIFYICONDATAA& nid) { return !::IsWindow(nid.hWnd); }),
                icons.end());
    for (NOTIFYICONDATAA nid : icons) {
        nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        // The shell also restarts when the screen's scale changes: the image is
        // drawn anew for the scale it has now.
        nid.hIcon = win32::TrayImage(nid.hIcon);
        ::Shell_NotifyIconA(NIM_ADD, &nid);
    }
}

UINT TaskbarCreated() {
    static const UINT message = ::RegisterWindowMessageA("TaskbarCreated");
    return message;
}

LRESULT CALLBACK WatcherProc(::HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != 0 && message == TaskbarCreated()) {
        AddAgain();
        return 0;
    }
    return ::DefWindowProcA(hWnd, message, wParam, lParam);
}

// A hidden top-level window of the program's own hears the broadcast, whatever
// the owners of the icons are (a broadcast reaches no message-only window).
void WatchForTheShell() {
    static const ::HWND watcher = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &WatcherProc;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.lpszClassName = kWatcherClass;
        ::RegisterClassA(&wc);
        TaskbarCreated();
        return ::CreateWindowExA(WS_EX_TOOLWINDOW, kWatcherClass, "", WS_POPUP, 0, 0, 0, 0, nullptr,
                                 nullptr, wc.hInstance, nullptr);
    }();
    (void)watcher; // lives as long as the program
}

} // namespace

HMENU GetNotifyIconHostMenu(HWND /*hWnd*/, UINT /*uID*/) {
    return nullptr;
}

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
    if (dwMessage == NIM_ADD)
        WatchForTheShell();
    // The shell draws the image at its small size: it gets the drawing made for
    // that size, not the standard one shrunk.
    NOTIFYICONDATAA sent = nid;
    if (sent.uFlags & NIF_ICON)
        sent.hIcon = win32::TrayImage(nid.hIcon);
    const BOOL accepted = ::Shell_NotifyIconA(dwMessage, &sent);
    Remember(dwMessage, nid, accepted);
    return accepted;
}

} // namespace afx
