// The Linux network state for real, in a network namespace of the test's own
// (tests/fixtures/with-netns.sh): only loopback, a link without a way out, a default
// route coming and going, each seen by GLib's monitor and told to the window; and
// that the watchers, idle, never wake the program.
#include "framework/Network.h"
#include "framework/Power.h"
#include "tests/events/EventWindow.h"
#include "tests/support/EventLoop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

using afx::NetworkState;
using eventstest::EventWindow;
using testsupport::WaitFor;
using Values = std::vector<afx::WPARAM>;

namespace {

constexpr afx::UINT kNetworkMessage = afx::WM_USER + 42;
constexpr afx::WPARAM kOffline = static_cast<afx::WPARAM>(NetworkState::Offline);
constexpr afx::WPARAM kOnline = static_cast<afx::WPARAM>(NetworkState::Online);

testing::AssertionResult Ip(const std::string& arguments) {
    const std::string command = "ip " + arguments;
    if (std::system(command.c_str()) != 0)
        return testing::AssertionFailure() << "failed: " << command;
    return testing::AssertionSuccess();
}

// A link with an address and a gateway beside it; both ends in this namespace.
testing::AssertionResult AddLink() {
    testing::AssertionResult result = Ip("link add mbk0 type veth peer name mbk1");
    if (result)
        result = Ip("link set mbk1 up");
    if (result)
        result = Ip("link set mbk0 up");
    if (result)
        result = Ip("addr add 10.231.0.2/24 dev mbk0");
    return result;
}

struct Window : EventWindow {
    Window() {
        noted = {kNetworkMessage};
        CreateEx("network events");
    }
};

long Wakeups() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

} // namespace

TEST(NetworkQt, ADefaultRouteComingAndGoingIsToldAtOnce) {
    EXPECT_EQ(afx::GetNetworkState(), NetworkState::Offline) << "only loopback";
    Window window;
    ASSERT_TRUE(afx::WatchNetwork(window.m_hWnd, kNetworkMessage));

    ASSERT_TRUE(AddLink());
    // GLib tells of the link's own route; the state stays what it was.
    ASSERT_TRUE(WaitFor("the link's route", [] {
        return std::system("ip route show dev mbk0 | grep -q 10.231.0.0/24") == 0;
    }));
    EXPECT_EQ(afx::GetNetworkState(), NetworkState::Offline) << "a link without a way out";

    QElapsedTimer took;
    took.start();
    ASSERT_TRUE(Ip("route add default via 10.231.0.1 dev mbk0"));
    ASSERT_TRUE(WaitFor("Online", [&] { return !window.heard.empty(); }));
    std::printf("route added: told after %lld ms\n", static_cast<long long>(took.elapsed()));
    EXPECT_EQ(afx::GetNetworkState(), NetworkState::Online);

    took.restart();
    ASSERT_TRUE(Ip("route del default"));
    ASSERT_TRUE(WaitFor("Offline", [&] { return window.heard.size() >= 2; }));
    std::printf("route deleted: told after %lld ms\n", static_cast<long long>(took.elapsed()));
    EXPECT_EQ(afx::GetNetworkState(), NetworkState::Offline);

    // The link going away is no change of state.
    ASSERT_TRUE(Ip("link del mbk0"));
    ASSERT_TRUE(AddLink());
    ASSERT_TRUE(Ip("route add default via 10.231.0.1 dev mbk0"));
    ASSERT_TRUE(WaitFor("Online again", [&] { return window.heard.size() >= 3; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.ValuesOf(kNetworkMessage), (Values{kOnline, kOffline, kOnline}));
    EXPECT_EQ(window.heard[0].lParam, 0);
    ASSERT_TRUE(Ip("link del mbk0"));
    ASSERT_TRUE(WaitFor("Offline at the end", [&] { return window.heard.size() >= 4; }));
}

// With nothing changing, the watchers wait in the event loop: no timer of theirs
// wakes the program. The loop itself wakes once, for the timer that ends it.
TEST(NetworkQt, IdleWatchersNeverWakeTheProgram) {
    Window window;
    ASSERT_TRUE(afx::WatchNetwork(window.m_hWnd, kNetworkMessage));
    EXPECT_TRUE(afx::WatchPowerEvents(window.m_hWnd)) << "needs with-system-bus.sh";
    // Whatever the start left waiting is done first.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    QEventLoop idle;
    QTimer::singleShot(3000, &idle, &QEventLoop::quit);
    const long before = Wakeups();
    idle.exec();
    const long wakeups = Wakeups() - before;
    std::printf("wake-ups in 3 s idle: %ld\n", wakeups);
    EXPECT_LE(wakeups, 3);
    EXPECT_TRUE(window.heard.empty());
}

// Run with QT_NO_GLIB=1: no GLib main loop serves the monitor, so no change would
// ever arrive; the state is still read.
TEST(NetworkQtNoGlib, SaysItCannotTellWithoutGlibsLoop) {
    Window window;
    EXPECT_FALSE(afx::WatchNetwork(window.m_hWnd, kNetworkMessage));
    EXPECT_EQ(afx::GetNetworkState(), NetworkState::Offline);
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
