/*
 * Replaces threads by a queue: Start stores the work with its message, and RunWork later runs it
 * on the caller's thread and posts that message. A CWorkerThread and its queued entry share one
 * State, whose done flag tells IsRunning when the work has finished.
 */
#include "tests/fakes/FakeWorker.h"

#include "framework/Wnd.h"
#include "tests/fakes/EventLog.h"

#include <deque>
#include <functional>
#include <memory>

namespace afx {

struct CWorkerThread::State {
    bool done = false;
};

} // namespace afx

namespace fake {

namespace {

struct Pending {
    std::function<void()> work;
    std::shared_ptr<afx::CWorkerThread::State> state;
    afx::HWND hWnd;
    afx::UINT message;
    afx::WPARAM wParam;
    afx::LPARAM lParam;
};

struct WorkerState {
    std::deque<Pending> pending;
    bool failNextStart = false;
};

WorkerState& Workers() {
    static WorkerState state;
    return state;
}

// Drops pending works without running them; a CWorkerThread that outlives the reset still counts
// as running.
const ResetWithAll kResetWorkers([] { Workers() = WorkerState{}; });

} // namespace

int PendingWork() {
    return static_cast<int>(Workers().pending.size());
}

int RunWork() {
    int ran = 0;
    while (!Workers().pending.empty()) {
        // Taken off the queue before it runs, because the work may itself start another, which
        // this same loop then runs.
        Pending next = std::move(Workers().pending.front());
        Workers().pending.pop_front();
        next.work();
        // Set before the message is posted, so its handler finds the worker finished and can start
        // it again.
        next.state->done = true;
        afx::PostMessageFromAnyThread(next.hWnd, next.message, next.wParam, next.lParam);
        ++ran;
    }
    return ran;
}

void FailNextWorkerStart() {
    Workers().failNextStart = true;
}

} // namespace fake

namespace afx {

CWorkerThread::~CWorkerThread() = default;

BOOL CWorkerThread::Start(std::function<void()> work, HWND hWnd, UINT message, WPARAM wParam,
                          LPARAM lParam) {
    const bool fail = fake::Workers().failNextStart || IsRunning();
    // Cleared by the very next Start, even one that would have failed anyway because the worker is
    // running.
    fake::Workers().failNextStart = false;
    fake::Record("Worker start", {static_cast<long long>(message), static_cast<long long>(wParam)},
                 {}, fail);
    if (fail)
        return FALSE;
    m_state = std::make_shared<State>();
    fake::Workers().pending.push_back({std::move(work), m_state, hWnd, message, wParam, lParam});
    return TRUE;
}

BOOL CWorkerThread::IsRunning() const {
    return m_state && !m_state->done ? TRUE : FALSE;
}

BOOL CWorkerThread::Join(DWORD nMilliseconds) {
    fake::Record("Worker join", {static_cast<long long>(nMilliseconds)});
    // Does not wait: pending work can't finish during the call, so the answer is FALSE whatever
    // the timeout.
    return IsRunning() ? FALSE : TRUE;
}

void CWorkerThread::Detach() {
    // Only this object's share of the State goes: queued work still runs and posts its message,
    // while IsRunning is FALSE at once and a new Start is accepted.
    m_state.reset();
}

void detail::PrepareWorkerPosting() {}

BOOL PostMessageFromAnyThread(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return PostMessage(hWnd, message, wParam, lParam);
}

} // namespace afx
