// Fake of the one-running-copy concern: no copy runs unless a test says one does;
// the running copy takes requests and ends on the exit request as a test arranges.
// Claims, requests, the listening window and waits are logged.
#pragma once

#include "framework/Instance.h"

#include <vector>

namespace fake {

struct InstanceState {
    afx::InstanceClaim claim = afx::InstanceClaim::First; // what ClaimInstance answers
    bool takesRequests = true;     // the running copy takes a request sent to it
    bool endsOnExit = true;        // ... and, on INSTANCE_EXIT, ends before the wait runs out
    std::vector<afx::WPARAM> sent; // the requests it took, in order
    afx::HWND listeningWindow = nullptr;
    afx::UINT listeningMessage = 0;
};

InstanceState& Instance();

} // namespace fake
