// The fakes of the power and network concerns, as the program's tests use them: what
// they post and to whom, what they answer, and that ResetAll forgets it all.
#include "tests/events/EventWindow.h"
#include "tests/fakes/EventLog.h"
#include "tests/fakes/FakeNetwork.h"
#include "tests/fakes/FakePower.h"
#include "tests/fakes/FakeWnd.h"

#include <gtest/gtest.h>

using afx::NetworkState;
using Values = std::vector<afx::WPARAM>;

namespace {

constexpr afx::UINT kNetworkMessage = afx::WM_USER + 42;

struct Window : eventstest::EventWindow {
    Window() {
        noted = {afx::WM_POWERBROADCAST, kNetworkMessage};
        fake::AttachWindow(this);
    }
};

class FakeEvents : public testing::Test {
protected:
    void SetUp() override { fake::ResetAll(); }
};

} // namespace

TEST_F(FakeEvents, PowerEventsArePostedToTheWatchedWindowsOnly) {
    Window watched;
    Window other;
    ASSERT_TRUE(afx::WatchPowerEvents(watched.m_hWnd));
    ASSERT_TRUE(afx::WatchPowerEvents(watched.m_hWnd));
    EXPECT_EQ(fake::Count("WatchPowerEvents"), 2u);

    fake::PowerEvent(afx::PBT_APMSUSPEND);
    fake::PowerEvent(afx::PBT_APMRESUMEAUTOMATIC);
    EXPECT_TRUE(watched.heard.empty()) << "posted, not sent";
    fake::PumpPosted();
    EXPECT_EQ(watched.ValuesOf(afx::WM_POWERBROADCAST),
              (Values{afx::PBT_APMSUSPEND, afx::PBT_APMRESUMEAUTOMATIC}));
    EXPECT_TRUE(other.heard.empty());
}

TEST_F(FakeEvents, ANetworkChangeIsPostedOnceAndOnlyWhenTheStateChanges) {
    Window window;
    EXPECT_EQ(afx::GetNetworkState(), NetworkState::Online);
    fake::SetNetworkState(NetworkState::Offline); // before the watch: nobody hears it
    ASSERT_TRUE(afx::WatchNetwork(window.m_hWnd, kNetworkMessage));
    EXPECT_TRUE(fake::Happened("WatchNetwork", {kNetworkMessage}));

    fake::SetNetworkState(NetworkState::Offline);
    fake::SetNetworkState(NetworkState::Online);
    fake::SetNetworkState(NetworkState::Unknown);
    fake::PumpPosted();
    EXPECT_EQ(window.ValuesOf(kNetworkMessage),
              (Values{static_cast<afx::WPARAM>(NetworkState::Online),
                      static_cast<afx::WPARAM>(NetworkState::Unknown)}));
    EXPECT_EQ(afx::GetNetworkState(), NetworkState::Unknown);
    EXPECT_EQ(fake::Network().looks, 2);
}

TEST_F(FakeEvents, APlatformThatCannotTellWatchesNothing) {
    Window window;
    fake::Power().result = 0;
    fake::Network().watchResult = 0;
    EXPECT_FALSE(afx::WatchPowerEvents(window.m_hWnd));
    EXPECT_FALSE(afx::WatchNetwork(window.m_hWnd, kNetworkMessage));
    fake::PowerEvent(afx::PBT_APMRESUMEAUTOMATIC);
    fake::SetNetworkState(NetworkState::Offline);
    fake::PumpPosted();
    EXPECT_TRUE(window.heard.empty());
    EXPECT_EQ(
        fake::Shown({"WatchPowerEvents", "WatchNetwork"}),
        (std::vector<std::string>{"WatchPowerEvents failed",
                                  "WatchNetwork(" + std::to_string(kNetworkMessage) + ") failed"}));
}

TEST_F(FakeEvents, ResetAllForgetsTheWatchersAndTheState) {
    Window window;
    ASSERT_TRUE(afx::WatchPowerEvents(window.m_hWnd));
    ASSERT_TRUE(afx::WatchNetwork(window.m_hWnd, kNetworkMessage));
    fake::SetNetworkState(NetworkState::Offline);
    fake::ResetAll();
    EXPECT_TRUE(fake::Power().watched.empty());
    EXPECT_TRUE(fake::Network().watched.empty());
    EXPECT_EQ(afx::GetNetworkState(), NetworkState::Online);
    EXPECT_TRUE(fake::Wnd().posted.empty());
}
