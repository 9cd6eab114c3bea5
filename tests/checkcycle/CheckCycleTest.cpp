// The check cycle of the main window on recording fakes of the tray's shell, icons,
// timers, pauses, message boxes and sound, with the real tray icon and the real
// POP3 client talking to scripted servers on loopback.
#include "app/MailCheckDlg.h"
#include "res/Resource.h"
#include "tests/checkcycle/CheckCycleSupport.h"
#include "tests/fakes/FakeDialog.h"
#include "tests/fakes/FakeMessageBox.h"
#include "tests/fakes/FakeNotify.h"
#include "tests/fakes/FakeSound.h"
#include "tests/fakes/FakeTimer.h"
#include "tests/pop3/ScriptedServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace afx;

using namespace pop3test;
using namespace checkcycle_test;

namespace {

using Script = std::vector<Action>;

// A whole conversation that finds count messages.
Script Mailbox(int count) {
    return {Say("+OK ready\r\n"),
            Hear(),
            Say("+OK\r\n"),
            Hear(),
            Say("+OK Logged in.\r\n"),
            Hear(),
            Say("+OK " + std::to_string(count) + " 4711\r\n"),
            Hear(),
            Say("+OK bye\r\n")};
}
Script WrongPassword() {
    return {Say("+OK ready\r\n"), Hear(), Say("+OK\r\n"), Hear(), Say("-ERR [AUTH] failed\r\n")};
}
Script StatFails() {
    return {Say("+OK ready\r\n"), Hear(), Say("+OK\r\n"),    Hear(), Say("+OK\r\n"), Hear(),
            Say("-ERR no\r\n"),   Hear(), Say("+OK bye\r\n")};
}

class CheckCycle : public MainWindowTest {};

// The form as the user left it.
void FillForm(const std::string& server, const std::string& user, const std::string& password,
              const std::string& minutes, bool playSound) {
    fake::ResetDialog();
    fake::CreateControls(res::IDD_MAIN);
    auto& controls = fake::Dialog().controls;
    controls[res::IDC_SERVER].text = server;
    controls[res::IDC_USER].text = user;
    controls[res::IDC_PASSWORD].text = password;
    controls[res::IDC_MINUTES].text = minutes;
    controls[res::IDC_PLAY_SOUND].check = playSound ? afx::BST_CHECKED : afx::BST_UNCHECKED;
}

TEST_F(CheckCycle, HideAndCheckHidesArmsTheTimerAndHandsOverTheAccount) {
    Window().m_nLastCount = 4;
    FillForm("pop.example.org", "anna", "pass word", "7", false);
    Window().OnHideAndCheck();
    EXPECT_EQ(Trace(),
              (std::vector<std::string>{"ShowWindow(0)", "KillTimer(1)", "SetTimer(1, 420000)"}))
        << "no check, no icon change";
    EXPECT_FALSE(Window().IsWindowVisible());
    EXPECT_EQ(fake::TimerPeriod(Window(), app::CHECK_TIMER), 420000u);
    EXPECT_EQ(Window().m_pop3.GetServer(), "pop.example.org");
    EXPECT_EQ(Window().m_pop3.GetPort(), 110);
    EXPECT_EQ(Window().m_pop3.GetUser(), "anna");
    EXPECT_EQ(Window().m_pop3.GetPassword(), "pass word");
    EXPECT_EQ(Window().m_bPlaySound, FALSE);
    EXPECT_EQ(Window().m_nLastCount, 4) << "kept across Hide and Check";
}

TEST_F(CheckCycle, HideAndCheckWithoutATrayHostMinimizesAndStillArms) {
    fake::TrayHost().present = false;
    FillForm("pop.example.org", "anna", "pw", "2", true);
    Window().OnHideAndCheck();
    EXPECT_EQ(Trace(),
              (std::vector<std::string>{"ShowWindow(6)", "KillTimer(1)", "SetTimer(1, 120000)"}));
    EXPECT_EQ(Window().m_pop3.GetServer(), "pop.example.org");
}

TEST_F(CheckCycle, HideAndCheckAgainStartsThePeriodAnew) {
    FillForm("pop.example.org", "anna", "pw", "7", true);
    Window().OnHideAndCheck();
    FillForm("mail.example.net", "bert", "pw2", "3600", true);
    fake::Events().clear();
    Window().OnHideAndCheck();
    EXPECT_EQ(Trace(), (std::vector<std::string>{"ShowWindow(0)", "KillTimer(1)",
                                                 "SetTimer(1, 216000000)"}));
    EXPECT_EQ(fake::TimerPeriod(Window(), app::CHECK_TIMER), 216000000u) << "60 hours";
    EXPECT_EQ(Window().m_pop3.GetServer(), "mail.example.net");
    EXPECT_EQ(Window().m_pop3.GetUser(), "bert");
}

TEST_F(CheckCycle, AFailedValidationLeavesTimerPeriodAndClientAsTheyWere) {
    FillForm("pop.example.org", "anna", "pw", "7", true);
    Window().OnHideAndCheck();
    Window().ShowWindow(SW_SHOW);
    for (const char* minutes : {"0", "3601", "seven"}) {
        SCOPED_TRACE(minutes);
        FillForm("other.example.net", "bert", "other", minutes, true);
        fake::Events().clear();
        Window().OnHideAndCheck();
        EXPECT_EQ(fake::Count("MessageBox"), 1u) << "the form told the user";
        EXPECT_FALSE(fake::Happened("ShowWindow"));
        EXPECT_FALSE(fake::Happened("SetTimer"));
        EXPECT_FALSE(fake::Happened("KillTimer"));
        EXPECT_TRUE(Window().IsWindowVisible());
        EXPECT_EQ(fake::TimerPeriod(Window(), app::CHECK_TIMER), 420000u);
        EXPECT_EQ(Window().m_pop3.GetServer(), "pop.example.org");
        EXPECT_EQ(Window().m_pop3.GetUser(), "anna");
        EXPECT_EQ(Window().m_pop3.GetPassword(), "pw");
    }
}

TEST_F(CheckCycle, AFailedValidationBeforeAnyHideAndCheckArmsNothing) {
    FillForm("pop.example.org", "anna", "pw", "0", true);
    Window().OnHideAndCheck();
    EXPECT_FALSE(fake::TimerPeriod(Window(), app::CHECK_TIMER));
    EXPECT_TRUE(Window().IsWindowVisible());
    EXPECT_EQ(Window().m_pop3.GetPort(), 0) << "the client has no server yet";
}

TEST_F(CheckCycle, TheArmedTimersTicksRunChecks) {
    FillForm("ignored", "anna", "pw", "1", true);
    Window().OnHideAndCheck();
    ScriptedServer server(Mailbox(1));
    Aim(server.Port());
    ASSERT_TRUE(fake::FireTimer(Window(), app::CHECK_TIMER));
    EXPECT_EQ(LastIcon(), res::IDI_NEW_MAIL);
    EXPECT_EQ(Window().m_nLastCount, 1);
}

// What a check meets: a mailbox of that many messages, or one of the two ways to
// get no count.
constexpr int kRefused = -1;   // nothing listens: Connect fails, the box tells
constexpr int kStatFails = -2; // logged in, but STAT answers -ERR: no box

// One check's outcome, as the fakes saw it.
struct Outcome {
    bool newMail;
    int lastCount;
    const char* notification; // its text; null: none shown
};

struct Case {
    const char* name;
    std::vector<int> mailboxes; // per check
    std::vector<Outcome> outcomes;
};

TEST_F(CheckCycle, TheCountDecidesAgainstThePreviousCheck) {
    const std::vector<Case> cases = {
        {"first check, empty mailbox", {0}, {{false, 0, nullptr}}},
        {"first check, three messages", {3}, {{true, 3, "3 new message(s) on 127.0.0.1"}}},
        {"as many as before",
         {3, 3},
         {{true, 3, "3 new message(s) on 127.0.0.1"}, {false, 3, nullptr}}},
        {"fewer, then one more than the lower count",
         {5, 2, 3},
         {{true, 5, "5 new message(s) on 127.0.0.1"},
          {false, 2, nullptr},
          {true, 3, "1 new message(s) on 127.0.0.1"}}},
        {"a failure between equal counts keeps the reference",
         {3, kRefused, 3},
         {{true, 3, "3 new message(s) on 127.0.0.1"}, {false, 3, nullptr}, {false, 3, nullptr}}},
        {"a failed STAT between equal counts keeps the reference",
         {3, kStatFails, 3},
         {{true, 3, "3 new message(s) on 127.0.0.1"}, {false, 3, nullptr}, {false, 3, nullptr}}},
        {"after a failure, more than before is new mail",
         {3, kRefused, 4},
         {{true, 3, "3 new message(s) on 127.0.0.1"},
          {false, 3, nullptr},
          {true, 4, "1 new message(s) on 127.0.0.1"}}},
        {"empty at start, a failure, still empty",
         {0, kRefused, 0},
         {{false, 0, nullptr}, {false, 0, nullptr}, {false, 0, nullptr}}},
        {"a failure first, then two messages",
         {kRefused, 2},
         {{false, 0, nullptr}, {true, 2, "2 new message(s) on 127.0.0.1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        for (std::size_t i = 0; i < c.mailboxes.size(); ++i) {
            SCOPED_TRACE("check " + std::to_string(i + 1));
            const int mailbox = c.mailboxes[i];
            std::unique_ptr<ScriptedServer> server;
            std::unique_ptr<RefusingPort> refusing;
            if (mailbox == kRefused) {
                refusing = std::make_unique<RefusingPort>();
                Aim(refusing->Port());
            } else {
                server = std::make_unique<ScriptedServer>(mailbox == kStatFails ? StatFails()
                                                                                : Mailbox(mailbox));
                Aim(server->Port());
            }
            fake::ResetNotifications();
            fake::Events().clear();
            Tick(app::CHECK_TIMER);
            const Outcome& want = c.outcomes[i];
            EXPECT_EQ(LastIcon(), want.newMail ? res::IDI_NEW_MAIL : res::IDI_NO_NEW_MAIL);
            EXPECT_EQ(Window().m_nLastCount, want.lastCount);
            EXPECT_EQ(fake::Count("MessageBox"), mailbox == kRefused ? 1u : 0u);
            const auto& shown = fake::Notifications().shown;
            if (want.notification) {
                ASSERT_EQ(shown.size(), 1u);
                EXPECT_EQ(shown[0].title, "Mobrik?");
                EXPECT_EQ(shown[0].text, want.notification);
            } else {
                EXPECT_TRUE(shown.empty()) << shown[0].text;
            }
            if (server) {
                const std::string sent = server->Received();
                EXPECT_EQ(sent.substr(sent.size() - 6), "QUIT\r\n") << sent;
            }
        }
    }
}

// The notification speaks for the tray icon, with the program's icon and the server
// as the user entered it; each new-mail check shows one, which replaces the last.
TEST_F(CheckCycle, EachNewMailCheckShowsOneNotificationForTheTrayIcon) {
    ScriptedServer first(Mailbox(1));
    ScriptedServer second(Mailbox(4));
    FillForm("127.0.0.1:" + std::to_string(first.Port()), "mobrik", "secret", "1", false);
    Window().OnHideAndCheck();
    Tick(app::CHECK_TIMER);
    FillForm("127.0.0.1:" + std::to_string(second.Port()), "mobrik", "secret", "1", false);
    Window().OnHideAndCheck();
    Tick(app::CHECK_TIMER);
    const auto& shown = fake::Notifications().shown;
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "1 new message(s) on 127.0.0.1:" + std::to_string(first.Port()));
    EXPECT_EQ(shown[1].text, "3 new message(s) on 127.0.0.1:" + std::to_string(second.Port()));
    for (const fake::ShownNotification& notification : shown) {
        EXPECT_EQ(notification.owner, Window().GetSafeHwnd());
        EXPECT_EQ(notification.trayId, res::IDR_TRAY_MENU);
        EXPECT_EQ(notification.icon, res::IDI_APP);
        EXPECT_EQ(notification.title, "Mobrik?");
    }
}

// Neither a missing tray icon nor a desktop without a notification service changes
// the check.
TEST_F(CheckCycle, ANotificationThatCannotShowChangesNothingElse) {
    fake::Notifications().result = FALSE;
    ScriptedServer server(Mailbox(2));
    Aim(server.Port());
    Window().m_bPlaySound = TRUE;
    Tick(app::CHECK_TIMER);
    EXPECT_EQ(fake::Notifications().shown.size(), 1u);
    EXPECT_EQ(LastIcon(), res::IDI_NEW_MAIL);
    EXPECT_EQ(fake::Sounds().played.size(), 1u);
    EXPECT_EQ(Window().m_nLastCount, 2);
    EXPECT_TRUE(fake::MessageBoxes().shown.empty());
}

TEST_F(CheckCycle, ATickAnimatesFiveFramesWithFourPausesThenChecks) {
    ScriptedServer server(Mailbox(2));
    Aim(server.Port());
    fake::Events().clear();
    Tick(app::CHECK_TIMER);
    EXPECT_EQ(Trace(), (std::vector<std::string>{
                           "icon 134", "Sleep(250)", "icon 129", "Sleep(250)", "icon 134",
                           "Sleep(250)", "icon 129", "Sleep(250)", "icon 134", "icon 130",
                           "ShowNotification(Mobrik?, 2 new message(s) on 127.0.0.1)",
                           "PlaySound(133, 0x40005)", "default(275, 1)"}));
}

TEST_F(CheckCycle, NoNewMailStartsTheRevertFirstAndItsTickRestoresIdleOnce) {
    ScriptedServer server(Mailbox(0));
    Aim(server.Port());
    fake::Events().clear();
    Tick(app::CHECK_TIMER);
    const std::vector<std::string> check = Trace();
    ASSERT_GE(check.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(check.end() - 3, check.end()),
              (std::vector<std::string>{"SetTimer(3, 3500)", "icon 135", "default(275, 1)"}));
    EXPECT_EQ(fake::TimerPeriod(Window(), app::REVERT_TIMER), 3500u);

    fake::Events().clear();
    Tick(app::REVERT_TIMER);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"icon 129", "KillTimer(3)", "default(275, 3)"}));
    EXPECT_FALSE(fake::TimerPeriod(Window(), app::REVERT_TIMER));
}

TEST_F(CheckCycle, NewMailLeavesAPendingRevertAlone) {
    {
        ScriptedServer server(Mailbox(0));
        Aim(server.Port());
        Tick(app::CHECK_TIMER); // no new mail: a revert is pending
    }
    ScriptedServer server(Mailbox(1));
    Aim(server.Port());
    fake::Events().clear();
    Tick(app::CHECK_TIMER);
    EXPECT_EQ(LastIcon(), res::IDI_NEW_MAIL);
    EXPECT_FALSE(fake::Happened("SetTimer"));
    EXPECT_FALSE(fake::Happened("KillTimer"));
    EXPECT_EQ(fake::TimerPeriod(Window(), app::REVERT_TIMER), 3500u) << "still pending";
}

TEST_F(CheckCycle, TheSoundPlaysOnlyForNewMailAndOnlyWithTheSettingOn) {
    struct SoundCase {
        BOOL playSound;
        int count;
        bool heard;
    };
    for (const SoundCase c :
         {SoundCase{TRUE, 2, true}, SoundCase{FALSE, 2, false}, SoundCase{TRUE, 0, false}}) {
        SCOPED_TRACE("setting " + std::to_string(c.playSound) + ", " + std::to_string(c.count) +
                     " messages");
        Restart();
        Window().m_bPlaySound = c.playSound;
        ScriptedServer server(Mailbox(c.count));
        Aim(server.Port());
        Tick(app::CHECK_TIMER);
        ASSERT_EQ(fake::Sounds().played.size(), c.heard ? 1u : 0u);
        if (c.heard) {
            EXPECT_EQ(fake::Sounds().played[0].resource, res::IDR_NEW_MAIL_WAVE);
            EXPECT_EQ(fake::Sounds().played[0].flags, 0x40005u);
        }
    }
}

TEST_F(CheckCycle, AFailedLoginShowsTheClientsTextThenNoNewMail) {
    ScriptedServer server(WrongPassword());
    Aim(server.Port());
    Window().m_nLastCount = 4;
    fake::Events().clear();
    Tick(app::CHECK_TIMER);
    ASSERT_EQ(fake::MessageBoxes().shown.size(), 1u);
    const fake::ShownBox& box = fake::MessageBoxes().shown[0];
    EXPECT_EQ(box.text, "Invalid username/password combination");
    EXPECT_EQ(box.caption, "'Mobrik?' Connection Error");
    EXPECT_EQ(box.type, MB_ICONERROR);
    EXPECT_EQ(box.owner, Window().GetSafeHwnd());
    const std::vector<std::string> trace = Trace();
    ASSERT_GE(trace.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(trace.end() - 5, trace.end()),
              (std::vector<std::string>{"MessageBox(Invalid username/password combination)",
                                        "MessageBox closed", "SetTimer(3, 3500)", "icon 135",
                                        "default(275, 1)"}));
    EXPECT_EQ(Window().m_nLastCount, 4) << "no count: the reference stays";
    EXPECT_TRUE(fake::Notifications().shown.empty());
}

TEST_F(CheckCycle, AFailedStatShowsNoBoxAndStillQuits) {
    ScriptedServer server(StatFails());
    Aim(server.Port());
    Tick(app::CHECK_TIMER);
    EXPECT_TRUE(fake::MessageBoxes().shown.empty());
    EXPECT_EQ(LastIcon(), res::IDI_NO_NEW_MAIL);
    EXPECT_EQ(Window().m_nLastCount, 0) << "no count: the reference stays";
    const std::string sent = server.Received();
    EXPECT_EQ(sent.substr(sent.size() - 6), "QUIT\r\n") << sent;
}

TEST_F(CheckCycle, ACheckTickInsideTheErrorBoxIsDroppedAndTheNextTickChecks) {
    RefusingPort refusing;
    ScriptedServer later(Mailbox(2));
    Aim(refusing.Port());
    int ticksInBox = 0;
    fake::MessageBoxes().whileOpen = [&] {
        // The box's loop delivers two check ticks and a revert tick.
        Aim(later.Port());
        Tick(app::CHECK_TIMER);
        Tick(app::REVERT_TIMER);
        Tick(app::CHECK_TIMER);
        ticksInBox = 3;
    };
    fake::Events().clear();
    Tick(app::CHECK_TIMER);
    ASSERT_EQ(ticksInBox, 3);
    EXPECT_EQ(fake::MessageBoxes().shown.size(), 1u) << "boxes never stack";
    EXPECT_EQ(
        Trace(),
        (std::vector<std::string>{// the check, up to its box
                                  "icon 134", "Sleep(250)", "icon 129", "Sleep(250)", "icon 134",
                                  "Sleep(250)", "icon 129", "Sleep(250)", "icon 134",
                                  "MessageBox(Unable to connect to server\n"
                                  "Nothing answers on that port of the server.)",
                                  // inside the box: check ticks dropped, the revert handled
                                  "default(275, 1)", "icon 129", "KillTimer(3)", "default(275, 3)",
                                  "default(275, 1)", "MessageBox closed",
                                  // the check ends with no count, and nothing follows it
                                  "SetTimer(3, 3500)", "icon 135", "default(275, 1)"}));
    EXPECT_EQ(Window().m_nLastCount, 0) << "no count: the reference stays";
    EXPECT_TRUE(fake::Notifications().shown.empty());

    // The timer's next tick is the next check.
    fake::Events().clear();
    Tick(app::CHECK_TIMER);
    EXPECT_EQ(fake::MessageBoxes().shown.size(), 1u);
    EXPECT_EQ(LastIcon(), res::IDI_NEW_MAIL);
    EXPECT_EQ(Window().m_nLastCount, 2);
    ASSERT_EQ(fake::Notifications().shown.size(), 1u);
    EXPECT_EQ(fake::Notifications().shown[0].text, "2 new message(s) on 127.0.0.1");
    const std::string sent = later.Received();
    EXPECT_EQ(sent.substr(sent.size() - 6), "QUIT\r\n") << sent;
}

TEST_F(CheckCycle, EveryFailedCheckOpensOneBoxAndEndsWithQuit) {
    // A wrong password at every tick: each check shows its one box and ends, also
    // when the box's loop delivered a tick meanwhile.
    for (int check = 1; check <= 3; ++check) {
        SCOPED_TRACE("check " + std::to_string(check));
        ScriptedServer server(WrongPassword());
        Aim(server.Port());
        Window().m_nLastCount = 5;
        fake::MessageBoxes().whileOpen = [&] { Tick(app::CHECK_TIMER); };
        Tick(app::CHECK_TIMER);
        EXPECT_EQ(fake::MessageBoxes().shown.size(), static_cast<std::size_t>(check));
        EXPECT_EQ(Window().m_nLastCount, 5) << "no count: the reference stays";
        EXPECT_EQ(LastIcon(), res::IDI_NO_NEW_MAIL);
        EXPECT_EQ(server.Received(), "USER mobrik\r\nPASS secret\r\n")
            << "one login per check; the client closed after the refusal";
    }
}

TEST_F(CheckCycle, AnotherTimerIsOnlyPassedOn) {
    Window().m_nLastCount = 7;
    fake::Events().clear();
    Tick(2);
    Tick(4711);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"default(275, 2)", "default(275, 4711)"}));
    EXPECT_EQ(Window().m_nLastCount, 7);
}

} // namespace
