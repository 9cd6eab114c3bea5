// Recording fake of the network state concern: the test sets what the system says.
#pragma once

#include "framework/Network.h"

#include <map>

namespace fake {

struct NetworkFake {
    // What GetNetworkState answers: a machine with its network, unless a test says
    // otherwise.
    afx::NetworkState state = afx::NetworkState::Online;
    std::map<afx::HWND, afx::UINT> watched; // each window's message
    afx::BOOL watchResult = 1;              // what WatchNetwork answers
    int looks = 0;                          // GetNetworkState calls, kept out of the log
};

NetworkFake& Network();
void ResetNetwork();
// The system's state changes to `state`: when it is another than before, every
// watching window is posted its message (wParam: the state), as the backend would,
// through the fake Wnd's queue (fake::PumpPosted delivers).
void SetNetworkState(afx::NetworkState state);

} // namespace fake
