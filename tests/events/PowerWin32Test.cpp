// The Windows sleep and wake events for real (under Wine): the system's broadcast to
// every top-level window reaches a hidden plain window and a hidden dialog, in their
// WindowProc. No machine sleeps: the test broadcasts the message as Windows would.
#include "framework/App.h"
#include "framework/Dialog.h"
#include "framework/Power.h"
#include "res/Resource.h"
#include "tests/dialog/TestDialog.h"
#include "tests/events/EventWindow.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include "framework/win32/Win32.h"

#include <functional>

// From here on <windows.h>'s macros name the messages, with the framework's values.
using testsupport::WaitFor;
using Values = std::vector<afx::WPARAM>;

namespace {

// What Windows does on sleep and waking: one message to every top-level window.
void Broadcast(afx::WPARAM event) {
    ASSERT_TRUE(::PostMessageA(HWND_BROADCAST, WM_POWERBROADCAST, event, 0));
}

// The main window's shape: a dialog that runs hidden and hears the events.
class HiddenDialog : public dialogtest::TestDialog {
public:
    HiddenDialog() : TestDialog(res::IDD_MAIN) {}
    Values events;
    bool visibleAtEvent = true;
    afx::BOOL watched = FALSE;

protected:
    afx::BOOL OnInitDialog() override {
        const afx::BOOL result = TestDialog::OnInitDialog();
        StartHidden();
        ::SetTimer(m_hWnd, dialogtest::kWatchdogTimer, 20000, nullptr);
        return result;
    }
    afx::LRESULT WindowProc(afx::UINT message, afx::WPARAM wParam, afx::LPARAM lParam) override {
        if (message == WM_POWERBROADCAST) {
            events.push_back(wParam);
            visibleAtEvent = IsWindowVisible();
            if (events.size() == 2)
                EndDialog(IDOK);
            return TRUE;
        }
        return TestDialog::WindowProc(message, wParam, lParam);
    }
};

} // namespace

TEST(PowerWin32, AHiddenWindowHearsTheBroadcast) {
    eventstest::EventWindow window;
    window.noted = {WM_POWERBROADCAST};
    ASSERT_TRUE(window.CreateEx("power events"));
    ASSERT_FALSE(window.IsWindowVisible());
    ASSERT_TRUE(afx::WatchPowerEvents(window.m_hWnd));
    ASSERT_TRUE(afx::WatchPowerEvents(window.m_hWnd));

    Broadcast(PBT_APMSUSPEND);
    Broadcast(PBT_APMRESUMEAUTOMATIC);
    ASSERT_TRUE(WaitFor(
        "both events", [&] { return window.heard.size() >= 2; }, std::chrono::seconds(10)));
    EXPECT_EQ(window.ValuesOf(WM_POWERBROADCAST), (Values{PBT_APMSUSPEND, PBT_APMRESUMEAUTOMATIC}));
    window.DestroyWindow();
}

TEST(PowerWin32, AHiddenDialogInItsModalRunHearsTheBroadcast) {
    HiddenDialog dialog;
    dialog.whileRunning = [](dialogtest::TestDialog& running) {
        auto& self = static_cast<HiddenDialog&>(running);
        self.watched = afx::WatchPowerEvents(self.m_hWnd);
        Broadcast(PBT_APMSUSPEND);
        Broadcast(PBT_APMRESUMEAUTOMATIC);
    };
    EXPECT_EQ(dialog.DoModal(), IDOK) << "-2: the watchdog ended the run";
    EXPECT_TRUE(dialog.watched);
    EXPECT_FALSE(dialog.visibleAtEvent);
    EXPECT_EQ(dialog.events, (Values{PBT_APMSUSPEND, PBT_APMRESUMEAUTOMATIC}));
}

TEST(PowerWin32, NoWindowNoWatch) {
    EXPECT_FALSE(afx::WatchPowerEvents(nullptr));
}

int main(int argc, char** argv) {
    afx::CWinApp app("mobrik-events-test");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
