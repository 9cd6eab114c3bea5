// The main window on recording fakes, for the check cycle's tests: its tray icon
// added, ticks delivered as the platform would, and the event log read as a trace.
#pragma once

#include "app/CheckCycle.h"
#include "app/MailCheckDlg.h"
#include "framework/Icon.h"
#include "res/Resource.h"
#include "tests/app/MailCheckDlgTestAccess.h"
#include "tests/fakes/EventLog.h"
#include "tests/fakes/FakeDialog.h"
#include "tests/fakes/FakeIcon.h"
#include "tests/fakes/FakeMessageBox.h"
#include "tests/fakes/FakeNotify.h"
#include "tests/fakes/FakeShell.h"
#include "tests/fakes/FakeSound.h"
#include "tests/fakes/FakeTimer.h"
#include "tests/fakes/FakeTrayHost.h"
#include "tests/fakes/FakeWnd.h"
#include "tests/fakes/FakeWorker.h"
#include "tests/pop3/ScriptedServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace checkcycle_test {

using app::CMailCheckDlg;
using Dlg = app::MailCheckDlgTestAccess;

// UIDL refused: the count decides.
inline const std::string kNoUidl = "-ERR no unique ids here\r\n";

// UIDL's listing of these ids, numbered from 1.
inline std::string UidlListing(const std::vector<std::string>& ids) {
    std::string listing = "+OK\r\n";
    for (std::size_t i = 0; i < ids.size(); ++i)
        listing += std::to_string(i + 1) + " " + ids[i] + "\r\n";
    return listing + ".\r\n";
}

// The server's side of one whole check of a mailbox of count messages, size octets
// in all: the login, STAT, UIDL answered with uidl (empty: the check is not to ask),
// one TOP answered with each of tops in turn, QUIT.
inline pop3test::Script MailboxConversation(long long count, long long size,
                                            const std::string& uidl,
                                            const std::vector<std::string>& tops = {}) {
    using namespace pop3test;
    Script script =
        kLogIn +
        Script{Hear(), Say("+OK " + std::to_string(count) + " " + std::to_string(size) + "\r\n")};
    if (!uidl.empty())
        script = script + Script{Hear(), Say(uidl)};
    for (const std::string& top : tops)
        script = script + Script{Hear(), Say(top)};
    return script + kQuit;
}

// The form as the user left it, for Hide and Check to read.
inline void FillForm(const std::string& server, const std::string& user,
                     const std::string& password, const std::string& minutes, bool playSound,
                     const std::string& openMailWith = "") {
    fake::ResetDialog();
    fake::CreateControls(res::IDD_MAIN);
    auto& controls = fake::Dialog().controls;
    controls[res::IDC_SERVER].text = server;
    controls[res::IDC_USER].text = user;
    controls[res::IDC_PASSWORD].text = password;
    controls[res::IDC_MINUTES].text = minutes;
    controls[res::IDC_PLAY_SOUND].check = playSound ? afx::BST_CHECKED : afx::BST_UNCHECKED;
    controls[res::IDC_OPEN_MAIL_WITH].text = openMailWith;
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { Restart(); }
    void TearDown() override { m_window.reset(); }

    // A new main window, as at program start: shown, with the idle tray icon.
    void Restart() {
        m_window.reset();
        fake::ResetAll();
        m_window = std::make_unique<CMailCheckDlg>();
        // The count's conversation, as before senders were asked; their own tests
        // turn it on.
        Dlg::ShowSenders(*m_window) = afx::FALSE;
        fake::AttachWindow(m_window.get(), true);
        ASSERT_TRUE(Dlg::TrayIcon(*m_window).AddIcon(
            m_window.get(), 1034, "Mobrik", afx::LoadIcon(res::IDI_IDLE), res::IDR_TRAY_MENU));
        fake::Events().clear();
    }

    CMailCheckDlg& Window() { return *m_window; }
    // The main window object ends, as at the program's end; the fakes keep their record.
    void EndWindow() { m_window.reset(); }

    // The checks ask this port of loopback from now on, as after a Hide and Check
    // (a check in flight is abandoned; the first check would come after its delay).
    void Aim(int port) {
        Dlg::CheckCycle(*m_window).Arm("127.0.0.1", port, "mobrik", "secret", 1,
                                       app::kFirstCheckDelayMs);
    }

    // One tick of timer id, delivered as the platform delivers WM_TIMER.
    void Tick(afx::UINT_PTR id) { m_window->Dispatch(afx::WM_TIMER, id, 0); }

    // The running check's work on the worker, then its message to the window.
    static void FinishWork() {
        fake::RunWork();
        fake::PumpPosted();
    }
    // The animation's remaining ticks, as its timer delivers them.
    void FinishAnimation() {
        for (int frame = 0; frame < 4 && fake::TimerPeriod(*m_window, app::ANIMATION_TIMER);
             ++frame)
            Tick(app::ANIMATION_TIMER);
    }
    // A whole check, begun by a tick of timer id: the worker's answer comes during
    // the animation, whose end shows it.
    void Check(afx::UINT_PTR id = app::CHECK_TIMER) {
        Tick(id);
        FinishWork();
        FinishAnimation();
    }
    app::CCheckCycle& Cycle() { return Dlg::CheckCycle(*m_window); }

    // What the check cycle did, in order: "icon N" for each icon change, the worker's
    // starts, timers, boxes, notifications and sounds, and "default(message, id)" for the
    // default handling.
    static std::vector<std::string> Trace() {
        std::vector<std::string> trace;
        for (const fake::Event& event : fake::Events()) {
            if (event.Is("Shell_NotifyIcon", {afx::NIM_MODIFY}) &&
                (event.numbers[1] & afx::NIF_ICON))
                trace.push_back("icon " + std::to_string(event.numbers[2]));
            else if (event.Is("Shell_NotifyIcon", {afx::NIM_MODIFY}) &&
                     (event.numbers[1] & afx::NIF_TIP))
                trace.push_back("tip");
            else if (event.Is("DefWindowProc"))
                trace.push_back("default(" + std::to_string(event.numbers[0]) + ", " +
                                std::to_string(event.numbers[1]) + ")");
            else if (event.call == "Worker start" || event.call == "SetTimer" ||
                     event.call == "KillTimer" || event.call == "PlaySound" ||
                     event.call == "MessageBox" || event.call == "MessageBox closed" ||
                     event.call == "ShowWindow" || event.call == "ShowNotification")
                trace.push_back(event.shown);
        }
        return trace;
    }

    // The tip the tray shows now.
    static std::string LastTip() {
        afx::NOTIFYICONDATA data{};
        if (!fake::Shell().Last(afx::NIM_MODIFY, &data) && !fake::Shell().Last(afx::NIM_ADD, &data))
            return {};
        return data.szTip;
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
