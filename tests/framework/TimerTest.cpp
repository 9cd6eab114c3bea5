// The real timer backend of this build (Qt or Win32): what the check cycle relies on.
#include "framework/Kernel.h"
#include "framework/Wnd.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

using namespace afx;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using testsupport::PumpFor;
using testsupport::PumpUntil;

namespace {

// Keeps the id and arrival time of each WM_TIMER in order of arrival; other messages go on to
// CWnd. A test sets onTick when it wants to act from inside the handler.
class TickWindow : public CWnd {
public:
    struct Tick {
        UINT_PTR id;
        Clock::time_point at;
    };

    // The members are constructed before this body runs, so a message that arrives during creation
    // can already use ticks and onTick.
    TickWindow() { EXPECT_TRUE(CreateEx("timer test")); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != WM_TIMER)
            return CWnd::WindowProc(message, wParam, lParam);
        // Recorded before onTick runs, so a handler that stops its timer or pumps a nested loop
        // finds its own tick already counted.
        ticks.push_back({wParam, Clock::now()});
        if (onTick)
            onTick(wParam);
        return 0;
    }

    int Count(UINT_PTR id) const {
        int count = 0;
        for (const Tick& tick : ticks)
            count += tick.id == id ? 1 : 0;
        return count;
    }

    std::vector<Tick> ticks;
    std::function<void(UINT_PTR)> onTick;
};

TEST(TimerBackend, TicksArriveAsTimerMessagesWithTheirIds) {
    TickWindow window;
    EXPECT_NE(window.SetTimer(1, 60, nullptr), 0u);
    EXPECT_NE(window.SetTimer(3, 150, nullptr), 0u);
    // 700 ms hold 11 periods of 60 ms and 4 of 150 ms; the bounds below leave room for coarse
    // timers and a busy machine.
    PumpFor(milliseconds(700));
    EXPECT_GE(window.Count(1), 5);
    EXPECT_LE(window.Count(1), 13);
    EXPECT_GE(window.Count(3), 2);
    EXPECT_LE(window.Count(3), 5);
    // Fails if a tick came with an id other than 1 or 3.
    EXPECT_EQ(window.Count(1) + window.Count(3), static_cast<int>(window.ticks.size()));
}

TEST(TimerBackend, StartingARunningTimerAgainStartsItsPeriodAnew) {
    TickWindow window;
    window.SetTimer(1, 400, nullptr);
    PumpFor(milliseconds(250));
    const auto restarted = Clock::now();
    // The first start would tick at 400 ms, this one at 250 + 400 = 650 ms. The pump below ends at
    // about 550 ms, between the two, so a tick by then belongs to the old period.
    window.SetTimer(1, 400, nullptr);
    PumpFor(milliseconds(300)); // the old period would have ended 150 ms ago
    EXPECT_EQ(window.Count(1), 0);
    PumpFor(milliseconds(400));
    ASSERT_GE(window.Count(1), 1);
    // 20 ms less than the period, for a timer that fires slightly early.
    EXPECT_GE(window.ticks.front().at - restarted, milliseconds(380));
}

TEST(TimerBackend, StoppingIsHarmlessAndFinal) {
    TickWindow window;
    EXPECT_FALSE(window.KillTimer(5)) << "a timer that never ran";
    window.SetTimer(1, 40, nullptr);
    window.SetTimer(2, 40, nullptr);
    EXPECT_TRUE(window.KillTimer(1));
    EXPECT_FALSE(window.KillTimer(1)) << "a timer already stopped";
    PumpFor(milliseconds(300));
    EXPECT_EQ(window.Count(1), 0);
    EXPECT_GE(window.Count(2), 3) << "the other timer goes on";
}

TEST(TimerBackend, AtMostOneTickWaitsWhileTheThreadIsBusy) {
    TickWindow window;
    window.SetTimer(1, 100, nullptr);
    afx::Sleep(650); // six periods pass with nothing handled
    // The batch that brings the first tick would bring the missed ones with it.
    ASSERT_TRUE(PumpUntil([&] { return window.Count(1) >= 1; }, milliseconds(1000)));
    EXPECT_EQ(window.Count(1), 1);
    PumpFor(milliseconds(300));
    // The first tick plus about three in 300 ms makes 4, with one to spare; making up the periods
    // missed during the sleep would go beyond 5.
    EXPECT_LE(window.Count(1), 5) << "the missed periods are not made up";
}

TEST(TimerBackend, AWaitingTickIsDroppedWhenTheTimerStopsOrRestarts) {
    TickWindow window;
    window.SetTimer(1, 50, nullptr);
    window.SetTimer(2, 50, nullptr);
    afx::Sleep(200); // a tick of each waits
    window.KillTimer(1);
    // The new period is longer than the pump that follows, so a tick of timer 2 seen there can
    // only be the one left from before the restart.
    window.SetTimer(2, 1000, nullptr);
    PumpFor(milliseconds(300));
    EXPECT_EQ(window.Count(1), 0);
    EXPECT_EQ(window.Count(2), 0);
}

TEST(TimerBackend, AHandlerMayStopItsOwnTimer) {
    TickWindow window;
    window.onTick = [&](UINT_PTR id) { window.KillTimer(id); };
    window.SetTimer(3, 50, nullptr);
    // Long enough for eight periods, so a stop from inside the handler that had no effect would
    // show as more than one tick.
    PumpFor(milliseconds(400));
    EXPECT_EQ(window.Count(3), 1);
}

TEST(TimerBackend, TicksReachAModalLoopInsideAHandler) {
    // As an error box opened by a check: its loop still delivers the window's ticks.
    TickWindow window;
    int depth = 0;
    int nestedTicks = 0;
    // The first tick, at about 100 ms, pumps until about 450 ms, and the ticks near 200, 300 and
    // 400 ms arrive inside that loop: 3, with one either way allowed. The depth keeps those nested
    // ticks from opening loops of their own.
    window.onTick = [&](UINT_PTR) {
        if (depth > 0) {
            ++nestedTicks;
            return;
        }
        ++depth;
        PumpFor(milliseconds(350));
        --depth;
        // Without this, the next tick would find depth at 0 again and start another nested loop,
        // adding to the count.
        window.KillTimer(1);
    };
    window.SetTimer(1, 100, nullptr);
    PumpFor(milliseconds(600));
    EXPECT_GE(nestedTicks, 2);
    EXPECT_LE(nestedTicks, 4);
}

TEST(TimerBackend, TimersEndWithTheirWindow) {
    auto window = std::make_unique<TickWindow>();
    window->SetTimer(1, 30, nullptr);
    afx::Sleep(60); // a tick waits
    // Ends the window but not the C++ object, so its recorded ticks can still be read afterwards.
    window->DestroyWindow();
    PumpFor(milliseconds(150));
    EXPECT_EQ(window->Count(1), 0);
    EXPECT_FALSE(window->KillTimer(1));
}

} // namespace
