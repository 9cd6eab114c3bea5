// Says what the Windows backend reads of the network, for network-win32.sh:
//   events-network-state.exe     prints Offline, Online or Unknown, and "watch: no"
//                                or "watch: yes" for what WatchNetwork answers.
#include "framework/Network.h"
#include "framework/Wnd.h"

#include <cstdio>

int main() {
    const char* names[] = {"Unknown", "Offline", "Online"};
    std::printf("%s\n", names[static_cast<int>(afx::GetNetworkState())]);
    afx::CWnd window;
    if (!window.CreateEx("network state"))
        return 2;
    std::printf("watch: %s\n", afx::WatchNetwork(window.m_hWnd, afx::WM_USER) ? "yes" : "no");
    window.DestroyWindow();
    return 0;
}
