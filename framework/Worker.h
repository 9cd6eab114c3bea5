// Work off the window's thread (a check of the mailbox): each piece of work runs on
// a thread of its own and shares with the window only what it was handed. When it
// returns, a message is posted to the window, whose thread then takes the result.
// The window's thread never waits for a worker except, bounded, at the program's end.
//
// Linked, not chosen at run time: CWorkerThread and PostMessageFromAnyThread are
// defined by afx_Worker (framework/Worker.cpp, framework/<backend>/Worker.cpp) in the
// program and again by fake_Worker (tests/fakes/FakeWorker.cpp: the work runs when the
// test says) in the tests that link the fake in its place.
#pragma once

#include "framework/Types.h"

#include <functional>
#include <memory>

namespace afx {

class CWorkerThread {
public:
    CWorkerThread() = default;
    // A work still running is let go (Detach).
    ~CWorkerThread();
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // Starts work on a new thread; when it returns, message with wParam and lParam is
    // posted to hWnd (nothing when the window is gone by then). FALSE, with nothing
    // started, while an earlier work still runs or when no thread can be started.
    BOOL Start(std::function<void()> work, HWND hWnd, UINT message, WPARAM wParam = 0,
               LPARAM lParam = 0);
    BOOL IsRunning() const;
    // Waits at most nMilliseconds for the running work to return. TRUE when none runs.
    BOOL Join(DWORD nMilliseconds);
    // Lets the running work go: it finishes on its own and posts its message all the
    // same; from now on this object is free for a new Start.
    void Detach();

    struct State; // shared by this object and its running thread
private:
    std::shared_ptr<State> m_state;
};

// Posts a message to a window of the program from any thread; FALSE when the window
// is gone, or the program is ending. (PostMessage of framework/Wnd.h belongs to the
// window's thread.)
BOOL PostMessageFromAnyThread(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

namespace detail {
// The backend's preparation for posting from workers, on the window's thread before
// the first worker starts.
void PrepareWorkerPosting();
} // namespace detail

} // namespace afx
