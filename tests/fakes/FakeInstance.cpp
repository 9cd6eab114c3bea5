#include "tests/fakes/FakeInstance.h"

#include "tests/fakes/EventLog.h"

#include <string>

using namespace afx;

namespace fake {

InstanceState& Instance() {
    static InstanceState state;
    return state;
}

const ResetWithAll kResetInstance([] { Instance() = InstanceState{}; });

} // namespace fake

namespace afx {

// Logged as "ClaimInstance(mobrik)".
InstanceClaim ClaimInstance(LPCTSTR lpszName) {
    fake::Record("ClaimInstance", {}, {lpszName ? lpszName : ""});
    return fake::Instance().claim;
}

// Logged as "ListenForInstanceRequests(1037, mobrik)" with the message.
BOOL ListenForInstanceRequests(LPCTSTR lpszName, HWND hWnd, UINT message) {
    fake::Record("ListenForInstanceRequests", {message}, {lpszName ? lpszName : ""});
    fake::Instance().listeningWindow = hWnd;
    fake::Instance().listeningMessage = message;
    return TRUE;
}

// Logged as "SendInstanceRequest(2, 5000, mobrik)": the request and the time allowed.
BOOL SendInstanceRequest(LPCTSTR lpszName, WPARAM request, DWORD timeoutMs) {
    fake::InstanceState& state = fake::Instance();
    const bool taken = state.claim == InstanceClaim::Running && state.takesRequests;
    fake::Record("SendInstanceRequest", {static_cast<long long>(request), timeoutMs},
                 {lpszName ? lpszName : ""}, !taken);
    if (!taken)
        return FALSE;
    state.sent.push_back(request);
    if (request == INSTANCE_EXIT && state.endsOnExit)
        state.claim = InstanceClaim::First;
    return TRUE;
}

// Logged as "WaitForNoInstance(5000, mobrik)"; a copy that ended on the exit
// request, or never ran, is gone.
BOOL WaitForNoInstance(LPCTSTR lpszName, DWORD timeoutMs) {
    const bool none = fake::Instance().claim != InstanceClaim::Running;
    fake::Record("WaitForNoInstance", {timeoutMs}, {lpszName ? lpszName : ""}, !none);
    return none ? TRUE : FALSE;
}

} // namespace afx
