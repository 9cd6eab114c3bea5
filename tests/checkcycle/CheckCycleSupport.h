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
        fake::ResetWnd();
        fake::ResetTimers();
        fake::ResetSounds();
        fake::ResetShell();
        fake::ResetIcon();
        fake::MessageBoxes() = fake::MessageBoxState{};
        fake::TrayHost() = fake::TrayHostState{};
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
    // timers, boxes and sounds, and "default(message, id)" for the default handling.
    static std::vector<std::string> Trace() {
        std::vector<std::string> trace;
        for (const std::string& event : fake::Events()) {
            const auto icon = event.find(", icon=");
            if (event.rfind("Shell_NotifyIcon(NIM_MODIFY", 0) == 0 && icon != std::string::npos)
                trace.push_back("icon " + event.substr(icon + 7, event.size() - icon - 8));
            else if (event.rfind("DefWindowProc(", 0) == 0)
                trace.push_back("default(" + event.substr(14, event.rfind(", ") - 14) + ")");
            else if (event.rfind("Sleep(", 0) == 0 || event.rfind("SetTimer(", 0) == 0 ||
                     event.rfind("KillTimer(", 0) == 0 || event.rfind("PlaySound(", 0) == 0 ||
                     event.rfind("MessageBox", 0) == 0 || event.rfind("ShowWindow(", 0) == 0)
                trace.push_back(event);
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
