// One running copy of a program per user: a later start finds the running one and
// hands it a request instead of running beside it.
//
// The claim lasts as long as the process that holds it, and the platform ends it
// with the process, however that ends: a crashed copy leaves nothing that would
// keep the next start from claiming. The name is the program's application name,
// so that copies that keep their settings apart (a renamed program file) also run
// apart. Linux: a lock and a local socket in the user's runtime folder
// ($XDG_RUNTIME_DIR, or a folder of the user's own, mode 0700, in the temporary
// folder when it is unset); no session bus is needed. Every request is taken only
// from a process of the same user, and sent only to one. Windows: a mutex in the
// session's namespace named with the user's SID, and a record of the listening
// window, its process and its message beside it.
//
// Linked, not chosen at run time: every function declared here is defined by
// afx_Instance (framework/<backend>/Instance.cpp) in the program and again by
// fake_Instance (tests/fakes/FakeInstance.cpp) in the tests that link the fake in its
// place.
#pragma once

#include "framework/Types.h"

namespace afx {

// The requests a later start sends, as the listening window's wParam.
constexpr WPARAM INSTANCE_SHOW = 1; // bring the window forward
constexpr WPARAM INSTANCE_EXIT = 2; // end as the user's Exit ends the program

enum class InstanceClaim {
    First,   // this process is the one running copy now
    Running, // another copy runs
    Unknown, // the platform could not tell (no private folder, a failed call):
             // the program runs as if it were the first, without requests
};

// Claims the one running copy for this process, held until it ends.
InstanceClaim ClaimInstance(LPCTSTR lpszName);

// From now on, requests of later starts reach hWnd as the posted message
// `message` (wParam: the request), on the window's thread. Only after a First
// claim. False when the platform refuses. The window still ignores what it does
// not know: on Windows any process of the user can post to it.
BOOL ListenForInstanceRequests(LPCTSTR lpszName, HWND hWnd, UINT message);

// Hands the request to the running copy; it may still be starting, so this tries
// again until it listens, for timeoutMs at most. True once it has taken it; false
// at once for a request that is neither INSTANCE_SHOW nor INSTANCE_EXIT.
BOOL SendInstanceRequest(LPCTSTR lpszName, WPARAM request, DWORD timeoutMs);

// Waits until no copy runs, for timeoutMs at most; true when none runs.
BOOL WaitForNoInstance(LPCTSTR lpszName, DWORD timeoutMs);

} // namespace afx
