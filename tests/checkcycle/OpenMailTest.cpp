// Open Mail on the main window over recording fakes: what it opens ("Open mail
// with", else the desktop's default), the new-mail icon back to idle, the
// notification's click that comes as the tray icon's balloon click, and the menu
// item and the click offered only where there is something to open.
#include "tests/checkcycle/CheckCycleSupport.h"
#include "tests/fakes/FakeDialog.h"
#include "tests/fakes/FakeLaunch.h"
#include "tests/fakes/FakeMenu.h"
#include "tests/pop3/ScriptedServer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace afx;
using namespace pop3test;
using namespace checkcycle_test;

namespace {

Script Mailbox(int count) {
    return MailboxConversation(count, 4711, kNoUidl);
}

class OpenMail : public MainWindowTest {
protected:
    // Hide and Check with this "Open mail with", against a server with count messages.
    void HideAndCheck(const std::string& openMailWith, ScriptedServer& server) {
        FillForm("127.0.0.1:" + std::to_string(server.Port()), "anna", "pw", "5", false,
                 openMailWith);
        Dlg::OnHideAndCheck(Window());
        FinishWork();
        FinishAnimation();
    }
    void Choose(UINT command) { Window().Dispatch(WM_COMMAND, command, 0); }
    // The click on the notification, as the tray icon's callback message brings it.
    void ClickNotification() {
        Window().Dispatch(res::WM_TRAY_NOTIFY, res::IDR_TRAY_MENU,
                          static_cast<LPARAM>(NIN_BALLOONUSERCLICK));
    }
    // The greyed commands of the tray menu's popup as a right click opens it.
    std::set<UINT> GreyedInTheMenu() {
        fake::Menu().tracked.clear();
        Window().Dispatch(res::WM_TRAY_NOTIFY, res::IDR_TRAY_MENU,
                          static_cast<LPARAM>(WM_RBUTTONUP));
        EXPECT_EQ(fake::Menu().tracked.size(), 1u);
        return fake::Menu().tracked.empty() ? std::set<UINT>{} : fake::Menu().tracked[0].greyed;
    }
    void SetBalloonCommand() { Dlg::TrayIcon(Window()).SetBalloonCommand(res::ID_OPEN_MAIL); }
};

TEST_F(OpenMail, WhatOpensIsTheSettingElseTheDesktopsDefaultWithTheClicksToken) {
    struct Case {
        std::string openMailWith;
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"", "StartDefaultMailProgram", ""},
        {"mailer --profile 'work mail'", "RunCommandLine", "mailer --profile 'work mail'"},
        {"https://mail.example.org/", "OpenWebAddress", "https://mail.example.org/"},
        {"HTTPS://mail.example.org/ -x", "RunCommandLine", "HTTPS://mail.example.org/ -x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.openMailWith);
        fake::ResetLaunch();
        ScriptedServer server(Mailbox(0));
        HideAndCheck(c.openMailWith, server);
        fake::Notifications().activationToken = "token-9";
        Choose(res::ID_OPEN_MAIL);
        ASSERT_EQ(fake::Launch().requests.size(), 1u);
        EXPECT_EQ(fake::Launch().requests[0].what, c.what);
        EXPECT_EQ(fake::Launch().requests[0].text, c.text);
        // A browser is handed only the address.
        EXPECT_EQ(fake::Launch().requests[0].token,
                  std::string(c.what) == "OpenWebAddress" ? "" : "token-9");
    }
}

TEST_F(OpenMail, OpenMailAndTheNotificationsClickSetTheNewMailIconBackToIdle) {
    SetBalloonCommand();
    ScriptedServer first(Mailbox(2));
    HideAndCheck("", first);
    ASSERT_EQ(LastIcon(), res::IDI_NEW_MAIL);
    ASSERT_EQ(fake::Notifications().shown.size(), 1u);
    EXPECT_EQ(fake::Notifications().shown[0].clickMessage, res::WM_TRAY_NOTIFY)
        << "the click comes back as the tray icon's callback message";
    EXPECT_EQ(fake::Notifications().shown[0].actionLabel, "Open mail");

    // A program that does not start leaves the mail unseen.
    fake::Launch().result = FALSE;
    ClickNotification();
    EXPECT_EQ(fake::Launch().requests.size(), 1u);
    EXPECT_EQ(LastIcon(), res::IDI_NEW_MAIL);
    fake::Launch().result = TRUE;
    ClickNotification();
    EXPECT_EQ(fake::Launch().requests.size(), 2u);
    EXPECT_EQ(LastIcon(), res::IDI_IDLE);

    // Open Mail on an icon that shows no new mail leaves it.
    fake::Events().clear();
    Choose(res::ID_OPEN_MAIL);
    EXPECT_EQ(fake::Launch().requests.size(), 3u);
    EXPECT_EQ(fake::Count("Shell_NotifyIcon"), 0u) << "no icon change";

    // The double-click still runs Show/Hide.
    fake::Launch().requests.clear();
    Window().Dispatch(res::WM_TRAY_NOTIFY, res::IDR_TRAY_MENU,
                      static_cast<LPARAM>(WM_LBUTTONDBLCLK));
    EXPECT_TRUE(fake::Launch().requests.empty());
    EXPECT_TRUE(Window().IsWindowVisible());
}

TEST_F(OpenMail, NothingToOpenGreysTheItemAndTheNotificationOffersNoClick) {
    SetBalloonCommand();
    fake::Launch().hasDefaultMailProgram = FALSE;
    ScriptedServer first(Mailbox(1));
    HideAndCheck("", first);
    EXPECT_EQ(GreyedInTheMenu(), (std::set<UINT>{res::ID_OPEN_MAIL}));
    ASSERT_EQ(fake::Notifications().shown.size(), 1u);
    EXPECT_EQ(fake::Notifications().shown[0].clickMessage, 0u);
    ClickNotification();
    Choose(res::ID_OPEN_MAIL); // as a stale menu would send it
    EXPECT_EQ(fake::Count("StartDefaultMailProgram"), 0u) << "the click is refused when greyed";

    // A setting gives it something to open: offered again at the next Hide and Check.
    ScriptedServer second(Mailbox(2));
    HideAndCheck("mailer", second);
    EXPECT_TRUE(GreyedInTheMenu().empty());
    ASSERT_EQ(fake::Notifications().shown.size(), 2u);
    EXPECT_EQ(fake::Notifications().shown[1].clickMessage, res::WM_TRAY_NOTIFY);
}

} // namespace
