// Whether the machine has a network beyond itself, and news when that changes.
//
// Linked, not chosen at run time: every function declared here is defined by
// afx_Network (framework/<backend>/Network.cpp) in the program and again by
// fake_Network (tests/fakes/FakeNetwork.cpp) in the tests that link the fake in its
// place.
#pragma once

#include "framework/Types.h"

namespace afx {

enum class NetworkState { Unknown, Offline, Online };

// What the system says now: Offline when it has no default route (only loopback,
// or only routes of its own links), Online with one, Unknown when it cannot tell
// (then the program behaves as online). Answers from the system's own record at
// once, no lookup, no connection. On the window's thread: GLib's monitor changes
// its state there.
NetworkState GetNetworkState();

// From now on `message` is posted to the window (wParam: the new NetworkState as a
// number, lParam 0) when the state changes; FALSE when the platform cannot tell.
// Linux: GLib's network monitor, heard on the window's thread. Windows: the IP
// helper's route changes (Wine accepts the request and never reports one).
// Calling it again for the same window replaces the message.
BOOL WatchNetwork(HWND hWnd, UINT message);

} // namespace afx
