// The main window on recording fakes, for the check cycle's tests: its tray icon
// added, ticks delivered as the platform would, and the event log read as a trace.
#pragma once

#include "app/CheckCycle.h"
#include "app/MailCheckDlg.h"
#include "framework/Icon.h"
#include "res/Resource.h"
#include "tests/fakes/EventLog.h"
#include "tests/fakes/FakeIcon.h"
#include "tests/fakes/FakeMessageBox.h"
#include "tests/fakes/FakeNotify.h"
#include "tests/fakes/FakeShell.h"
#include "tests/fakes/FakeSound.h"
#include "tests/fakes/FakeTimer.h"
#include "tests/fakes/FakeTrayHost.h"
#include "tests/fakes/FakeWnd.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace checkcycle_test {

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { Restart(); }
    void TearDown() override { m_window.reset(); }

    // A new main window, as at program start: shown, with the idle tray icon.
    void Restart() {
        m_window.reset();
        fake::ResetAll();
        m_window = std::make_unique<CMailCheckDlg>();
        fake::AttachWindow(m_window.get(), true);
        ASSERT_TRUE(m_window->m_trayIcon.AddIcon(m_window.get(), 1034, "Mobrik",
                                                 afx::LoadIcon(res::IDI_IDLE), res::IDR_TRAY_MENU));
        fake::Events().clear();
    }

    CMailCheckDlg& Window() { return *m_window; }

    // The client talks to this port of loopback from now on.
    void Aim(int port) {
        m_window->m_pop3.SetServer("127.0.0.1", port);
        m_window->m_pop3.SetCredentials("mobrik", "secret");
    }

    // One tick of timer id, delivered as the platform delivers WM_TIMER.
    void Tick(afx::UINT_PTR id) { m_window->Dispatch(afx::WM_TIMER, id, 0); }

    // What the check cycle did, in order: "icon N" for each icon change, the pauses,
    // timers, boxes, notifications and sounds, and "default(message, id)" for the
    // default handling.
    static std::vector<std::string> Trace() {
        std::vector<std::string> trace;
        for (const fake::Event& event : fake::Events()) {
            if (event.Is("Shell_NotifyIcon", {afx::NIM_MODIFY}))
                trace.push_back("icon " + std::to_string(event.numbers[2]));
            else if (event.Is("DefWindowProc"))
                trace.push_back("default(" + std::to_string(event.numbers[0]) + ", " +
                                std::to_string(event.numbers[1]) + ")");
            else if (event.call == "Sleep" || event.call == "SetTimer" ||
                     event.call == "KillTimer" || event.call == "PlaySound" ||
                     event.call == "MessageBox" || event.call == "MessageBox closed" ||
                     event.call == "ShowWindow" || event.call == "ShowNotification")
                trace.push_back(event.shown);
        }
        return trace;
    }

    // The icon the tray shows now.
    static afx::UINT LastIcon() {
        afx::NOTIFYICONDATA data{};
        if (!fake::Shell().Last(afx::NIM_MODIFY, &data) && !fake::Shell().Last(afx::NIM_ADD, &data))
            return 0;
        return fake::IconIdOf(data.hIcon);
    }

private:
    std::unique_ptr<CMailCheckDlg> m_window;
};

} // namespace checkcycle_test
