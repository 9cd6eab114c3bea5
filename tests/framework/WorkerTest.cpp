// The real worker of this build (Qt or Win32): work runs off the window's thread, its
// message reaches the window on the window's thread, and the window's thread waits
// for a worker only as long as it says.
#include "framework/Worker.h"
#include "framework/Wnd.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace afx;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using testsupport::PumpUntil;

namespace {

// Lies in the range from WM_USER up that is left to a window class's own messages, so system
// messages do not use it.
constexpr UINT kDone = WM_USER + 77;

// Keeps the wParam of each kDone message, which tells the tests whose work reported, and the
// thread that handled the latest one. Neither member has a lock: they rely on the messages being
// handled on the window's own thread, which the first test checks.
class DoneWindow : public CWnd {
public:
    DoneWindow() { EXPECT_TRUE(CreateEx("worker test")); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != kDone)
            return CWnd::WindowProc(message, wParam, lParam);
        received.push_back(wParam);
        thread = std::this_thread::get_id();
        return 0;
    }
    std::vector<WPARAM> received;
    std::thread::id thread;
};

// A gate the test opens: work that waits on it stands for a server that stalls.
class Gate {
public:
    void Wait() {
        std::unique_lock lock(m_mutex);
        // The condition is tested before sleeping and after each wake-up, so a gate that is
        // already open lets work through at once and a spurious wake-up does not.
        m_opened.wait(lock, [this] { return m_open; });
    }
    void Open() {
        {
            // Setting the flag under the mutex keeps a waiter from missing the notification
            // between its test and its sleep. The lock is released before notifying, so a woken
            // thread need not wait for it.
            const std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_opened.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

TEST(Worker, WorkRunsOffTheWindowsThreadAndItsMessageComesBackOnIt) {
    DoneWindow window;
    CWorkerThread worker;
    // Atomic because the worker's thread writes it and the test's thread reads it.
    std::atomic<std::thread::id> workedOn{};
    ASSERT_TRUE(worker.Start([&] { workedOn = std::this_thread::get_id(); }, window.GetSafeHwnd(),
                             kDone, 42));
    ASSERT_TRUE(PumpUntil([&] { return !window.received.empty(); }, milliseconds(5000)));
    EXPECT_EQ(window.received, std::vector<WPARAM>{42});
    EXPECT_NE(workedOn.load(), std::this_thread::get_id());
    EXPECT_EQ(window.thread, std::this_thread::get_id());
    // The message has already said that the work is done, so joining has to succeed with no
    // waiting time at all.
    EXPECT_TRUE(worker.Join(0));
    EXPECT_FALSE(worker.IsRunning());
}

TEST(Worker, TheWindowsThreadGoesOnWhileWorkStallsAndWaitsOnlyAsLongAsItSays) {
    DoneWindow window;
    Gate gate;
    CWorkerThread worker;
    ASSERT_TRUE(worker.Start([&] { gate.Wait(); }, window.GetSafeHwnd(), kDone, 1));
    EXPECT_TRUE(worker.IsRunning());
    EXPECT_FALSE(worker.Start([] {}, window.GetSafeHwnd(), kDone, 2)) << "one work at a time";

    const auto start = Clock::now();
    EXPECT_FALSE(worker.Join(100));
    const auto waited = Clock::now() - start;
    // 10 ms below the requested wait, to allow for timer rounding; the upper bound only has to
    // show that the wait ended although the gate is still shut.
    EXPECT_GE(waited, milliseconds(90));
    EXPECT_LT(waited, milliseconds(2000));
    // The window's thread serves its messages meanwhile.
    EXPECT_TRUE(window.PostMessage(kDone, 7, 0));
    ASSERT_TRUE(PumpUntil([&] { return !window.received.empty(); }, milliseconds(5000)));
    // Only 7 can be here: work 1 is still behind the gate, and a message 2 would mean that the
    // refused work ran after all.
    EXPECT_EQ(window.received, std::vector<WPARAM>{7});

    gate.Open();
    EXPECT_TRUE(worker.Join(5000));
    ASSERT_TRUE(PumpUntil([&] { return window.received.size() == 2; }, milliseconds(5000)));
    EXPECT_EQ(window.received.back(), 1u);
}

TEST(Worker, DetachedWorkFinishesOnItsOwnAndTheObjectIsFreeAtOnce) {
    DoneWindow window;
    Gate gate;
    CWorkerThread worker;
    // The work holds the gate by reference and goes on using it after Detach, so the gate must
    // outlive it; waiting for message 1 at the end of the test sees to that.
    ASSERT_TRUE(worker.Start([&] { gate.Wait(); }, window.GetSafeHwnd(), kDone, 1));
    worker.Detach();
    EXPECT_FALSE(worker.IsRunning());
    ASSERT_TRUE(worker.Start([] {}, window.GetSafeHwnd(), kDone, 2));
    ASSERT_TRUE(PumpUntil([&] { return window.received.size() == 1; }, milliseconds(5000)));
    // The gate is still shut, so the second work's message comes first although it was started
    // later.
    EXPECT_EQ(window.received[0], 2u);
    gate.Open();
    ASSERT_TRUE(PumpUntil([&] { return window.received.size() == 2; }, milliseconds(5000)));
    EXPECT_EQ(window.received[1], 1u) << "the let-go work still says it is done";
}

TEST(Worker, AMessageForAWindowThatIsGoneGoesNowhere) {
    DoneWindow other; // made first, so that it cannot take the gone window's handle
    HWND gone = nullptr;
    {
        DoneWindow window;
        // Only the handle's value leaves this block; the window it named is destroyed at the
        // closing brace, before the work starts.
        gone = window.GetSafeHwnd();
    }
    CWorkerThread worker;
    ASSERT_TRUE(worker.Start([] {}, gone, kDone, 1));
    // Joined first, so that the work is over before the 200 ms of listening begin.
    EXPECT_TRUE(worker.Join(5000));
    // False is the good result: the whole span passes and the stale handle's message has not
    // turned up at the other window.
    EXPECT_FALSE(PumpUntil([&] { return !other.received.empty(); }, milliseconds(200)));
}

} // namespace
