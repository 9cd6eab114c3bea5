// The Linux sleep and wake events for real: logind played by the test on a private
// system bus (tests/fixtures/with-system-bus.sh), heard by windows of the framework;
// a sender that is not logind; no system bus at all.
#include "framework/Power.h"
#include "tests/events/EventWindow.h"
#include "tests/support/EventLoop.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using afx::PBT_APMRESUMEAUTOMATIC;
using afx::PBT_APMSUSPEND;
using afx::WM_POWERBROADCAST;
using eventstest::EventWindow;
using testsupport::WaitFor;
using Values = std::vector<afx::WPARAM>;

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");

// A connection of its own to the system bus, as logind's (owning its name) or as
// any other program's.
class Sender {
public:
    Sender(const char* name, bool ownsLogind)
        : m_bus(
              QDBusConnection::connectToBus(QDBusConnection::SystemBus, QString::fromUtf8(name))) {
        if (ownsLogind)
            m_owns = m_bus.registerService(kService);
    }
    ~Sender() {
        if (m_owns)
            m_bus.unregisterService(kService);
        QDBusConnection::disconnectFromBus(m_bus.name());
    }
    bool Ready() const { return m_bus.isConnected(); }
    bool Owns() const { return m_owns; }

    // PrepareForSleep(sleeping), and a round trip to the bus after it, so that the
    // signal has left before the call returns.
    bool PrepareForSleep(bool sleeping) {
        QDBusMessage signal =
            QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("PrepareForSleep"));
        signal << sleeping;
        if (!m_bus.send(signal))
            return false;
        const QDBusMessage ping = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
        return m_bus.call(ping).type() == QDBusMessage::ReplyMessage;
    }

private:
    QDBusConnection m_bus;
    bool m_owns = false;
};

struct Window : EventWindow {
    Window() {
        noted = {WM_POWERBROADCAST};
        CreateEx("power events");
    }
};

} // namespace

TEST(PowerQt, SleepAndWakeReachEveryWatchedWindowInOrder) {
    Sender logind("mobrik-test-logind", true);
    ASSERT_TRUE(logind.Ready() && logind.Owns());
    Window first;
    Window second;
    Window unwatched;
    ASSERT_TRUE(afx::WatchPowerEvents(first.m_hWnd));
    ASSERT_TRUE(afx::WatchPowerEvents(second.m_hWnd));
    ASSERT_TRUE(afx::WatchPowerEvents(second.m_hWnd)); // twice: still heard once

    ASSERT_TRUE(logind.PrepareForSleep(true));
    ASSERT_TRUE(logind.PrepareForSleep(false));
    ASSERT_TRUE(WaitFor("both events at both windows",
                        [&] { return first.heard.size() >= 2 && second.heard.size() >= 2; }));
    // Whatever was still on its way has come with the ping that follows.
    ASSERT_TRUE(logind.PrepareForSleep(false));
    ASSERT_TRUE(WaitFor("the third at both",
                        [&] { return first.heard.size() >= 3 && second.heard.size() >= 3; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(first.ValuesOf(WM_POWERBROADCAST),
              (Values{PBT_APMSUSPEND, PBT_APMRESUMEAUTOMATIC, PBT_APMRESUMEAUTOMATIC}));
    EXPECT_EQ(second.ValuesOf(WM_POWERBROADCAST), first.ValuesOf(WM_POWERBROADCAST));
    EXPECT_EQ(first.heard[0].lParam, 0);
    EXPECT_TRUE(unwatched.heard.empty());
}

TEST(PowerQt, OnlyLogindPutsTheProgramToSleep) {
    Sender logind("mobrik-test-logind", true);
    Sender other("mobrik-test-other", false);
    ASSERT_TRUE(logind.Owns() && other.Ready());
    Window window;
    ASSERT_TRUE(afx::WatchPowerEvents(window.m_hWnd));

    // The other's signal reaches the bus before logind's, so it would be heard first.
    ASSERT_TRUE(other.PrepareForSleep(true));
    ASSERT_TRUE(logind.PrepareForSleep(false));
    ASSERT_TRUE(WaitFor("logind's wake", [&] { return !window.heard.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.ValuesOf(WM_POWERBROADCAST), (Values{PBT_APMRESUMEAUTOMATIC}));
}

TEST(PowerQt, AWindowThatIsGoneHearsNothingAndTheOthersStillDo) {
    Sender logind("mobrik-test-logind", true);
    ASSERT_TRUE(logind.Owns());
    Window staying;
    auto going = std::make_unique<Window>();
    ASSERT_TRUE(afx::WatchPowerEvents(going->m_hWnd));
    ASSERT_TRUE(afx::WatchPowerEvents(staying.m_hWnd));
    going.reset();
    ASSERT_TRUE(logind.PrepareForSleep(true));
    ASSERT_TRUE(WaitFor("the sleep", [&] { return !staying.heard.empty(); }));
    EXPECT_EQ(staying.ValuesOf(WM_POWERBROADCAST), (Values{PBT_APMSUSPEND}));
}

// Run with DBUS_SYSTEM_BUS_ADDRESS naming no bus.
TEST(PowerQtNoBus, SaysItCannotTellAndTheWindowGoesOn) {
    Window window;
    EXPECT_FALSE(afx::WatchPowerEvents(window.m_hWnd));
    EXPECT_TRUE(afx::IsWindow(window.m_hWnd));
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
