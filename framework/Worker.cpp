/*
 * Runs each piece of work on a detached thread that shares one State with the CWorkerThread that
 * started it. The thread sets done, wakes Join and only then posts its message, so the message's
 * handler already finds that work finished and may call Start again.
 */
#include "framework/Worker.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace afx {

struct CWorkerThread::State {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
};

CWorkerThread::~CWorkerThread() {
    Detach();
}

BOOL CWorkerThread::Start(std::function<void()> work, HWND hWnd, UINT message, WPARAM wParam,
                          LPARAM lParam) {
    if (IsRunning() || !work)
        return FALSE;
    detail::PrepareWorkerPosting();
    auto state = std::make_shared<State>();
    try {
        // Detached from the start: the program's end must never wait on a socket's
        // deadline for a thread to be joined.
        std::thread([state, work = std::move(work), hWnd, message, wParam, lParam] {
            work();
            {
                const std::lock_guard lock(state->mutex);
                state->done = true;
            }
            state->finished.notify_all();
            PostMessageFromAnyThread(hWnd, message, wParam, lParam);
        }).detach();
    } catch (const std::system_error&) {
        return FALSE;
    }
    // Reached only once the thread exists: a failed start leaves the earlier state as it was.
    m_state = std::move(state);
    return TRUE;
}

BOOL CWorkerThread::IsRunning() const {
    if (!m_state)
        return FALSE;
    const std::lock_guard lock(m_state->mutex);
    return m_state->done ? FALSE : TRUE;
}

BOOL CWorkerThread::Join(DWORD nMilliseconds) {
    if (!m_state)
        return TRUE;
    std::unique_lock lock(m_state->mutex);
    // The flag is tested before any sleep: finished work gives TRUE even with 0 milliseconds.
    return m_state->finished.wait_for(lock, std::chrono::milliseconds(nMilliseconds),
                                      [this] { return m_state->done; })
               ? TRUE
               : FALSE;
}

void CWorkerThread::Detach() {
    // The thread's own shared_ptr keeps the mutex and flag alive until it ends.
    m_state.reset();
}

} // namespace afx
