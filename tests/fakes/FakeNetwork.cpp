/*
 * Holds the network state a test chose and the windows watching it. WatchNetwork registers a
 * window and SetNetworkState posts to those registered, so a window hears only of changes made
 * after it registered.
 */
#include "tests/fakes/FakeNetwork.h"

#include "tests/fakes/EventLog.h"

#include "framework/Wnd.h"

using namespace afx;

namespace fake {

NetworkFake& Network() {
    static NetworkFake state;
    return state;
}

void ResetNetwork() {
    Network() = NetworkFake{};
}

const ResetWithAll kResetNetwork(&ResetNetwork);

void SetNetworkState(NetworkState state) {
    if (state == Network().state)
        return;
    Network().state = state;
    for (const auto& [hWnd, message] : Network().watched)
        afx::PostMessage(hWnd, message, static_cast<WPARAM>(state), 0);
}

} // namespace fake

namespace afx {

NetworkState GetNetworkState() {
    ++fake::Network().looks;
    return fake::Network().state;
}

BOOL WatchNetwork(HWND hWnd, UINT message) {
    const BOOL result = fake::Network().watchResult;
    fake::Record("WatchNetwork", {static_cast<long long>(message)}, {}, !result);
    if (result)
        fake::Network().watched[hWnd] = message;
    return result;
}

} // namespace afx
