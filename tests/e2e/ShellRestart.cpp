// mobrik-shell-restart forget|broadcast [TITLE]: what a restarting Windows shell
// does to the program whose top-level window is TITLE (default "Mobrik?", hidden
// or not), run from outside under the same Wine prefix:
//   forget     the shell drops the program's tray icon (NIM_DELETE by its window
//              and the icon's id), as it forgets every icon when it restarts;
//   broadcast  the restarted shell's "TaskbarCreated" to every top-level window.
// Exit status 0 when done, 1 when the window is not there or the shell refused.
#include "res/Resource.h" // before windows.h, whose macros share some of its names

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const char* command = argc > 1 ? argv[1] : "";
    const char* title = argc > 2 ? argv[2] : "Mobrik?";
    if (std::strcmp(command, "broadcast") == 0) {
        ::SendNotifyMessageA(HWND_BROADCAST, ::RegisterWindowMessageA("TaskbarCreated"), 0, 0);
        return 0;
    }
    if (std::strcmp(command, "forget") != 0) {
        std::fprintf(stderr, "usage: mobrik-shell-restart forget|broadcast [TITLE]\n");
        return 2;
    }
    const HWND window = ::FindWindowA(nullptr, title);
    if (!window) {
        std::fprintf(stderr, "no window '%s'\n", title);
        return 1;
    }
    NOTIFYICONDATAA nid{};
    nid.cbSize = NOTIFYICONDATAA_V1_SIZE;
    nid.hWnd = window;
    nid.uID = res::IDR_TRAY_MENU;
    if (!::Shell_NotifyIconA(NIM_DELETE, &nid)) {
        std::fprintf(stderr, "the shell has no icon of '%s'\n", title);
        return 1;
    }
    return 0;
}
