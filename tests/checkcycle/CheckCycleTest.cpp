// The check cycle of the main window on recording fakes of the tray's shell, icons,
// timers, the worker, message boxes and sound, with the real tray icon and the real
// POP3 client talking to scripted servers on loopback. The fake worker runs a check
// when the test says so, which is when a real one's answer would come.
#include "app/MailCheckDlg.h"
#include "framework/Network.h"
#include "framework/Power.h"
#include "framework/Resource.h"
#include "res/Charset.h"
#include "res/Resource.h"
#include "tests/checkcycle/CheckCycleSupport.h"
#include "tests/fakes/FakeDialog.h"
#include "tests/fakes/FakeMessageBox.h"
#include "tests/fakes/FakeNetwork.h"
#include "tests/fakes/FakeNotify.h"
#include "tests/fakes/FakePower.h"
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

// A whole conversation that finds count messages, on a server without UIDL: the
// count decides.
Script Mailbox(int count) {
    // The size only has to be a plausible STAT figure: Mailbox(2) answers "+OK 2 4713". The sum is
    // an int, so a count may be large but has to stay 4711 below the int limit; the 2000000000
    // used further down gives 2000004711 and fits.
    return MailboxConversation(count, 4711 + count, kNoUidl);
}
// The script ends with the refusal of PASS, so it expects no QUIT after a failed login, unlike
// StatFails below.
Script WrongPassword() {
    return {Say("+OK ready\r\n"), Hear(), Say("+OK\r\n"), Hear(), Say("-ERR [AUTH] failed\r\n")};
}
// The login succeeds and STAT is refused. The last Hear and Say are for the QUIT that the client
// still owes a server it has logged in to.
Script StatFails() {
    return {Say("+OK ready\r\n"), Hear(), Say("+OK\r\n"),    Hear(), Say("+OK\r\n"), Hear(),
            Say("-ERR no\r\n"),   Hear(), Say("+OK bye\r\n")};
}

class CheckCycle : public MainWindowTest {};

TEST_F(CheckCycle, HideAndCheckHidesArmsTheTimerHandsOverTheAccountAndChecksAtOnce) {
    // A reference other than 0, so that the last expectation can tell a kept count from a reset
    // one.
    Cycle().m_nLastCount = 4;
    FillForm("pop.example.org", "anna", "pass word", "7", false);
    // The fake worker records its starts and runs nothing until FinishWork, so pop.example.org is
    // never contacted here.
    Dlg::OnHideAndCheck(Window());
    // First the probe of the plain server's secure port, then the check.
    EXPECT_EQ(Trace(),
              (std::vector<std::string>{"Worker start(1038, 1)", "ShowWindow(0)", "KillTimer(1)",
                                        "SetTimer(1, 420000)", "KillTimer(4)",
                                        "Worker start(1035, 1)", "icon 134", "SetTimer(5, 250)"}))
        << "the first check begins at once, on the worker";
    EXPECT_FALSE(Window().IsWindowVisible());
    // 7 minutes times 60000 ms.
    EXPECT_EQ(fake::TimerPeriod(Window(), app::CHECK_TIMER), 420000u);
    EXPECT_EQ(Cycle().GetServer(), "pop.example.org");
    // The form names no port, so the plain POP3 port is filled in.
    EXPECT_EQ(Cycle().GetPort(), 110);
    EXPECT_EQ(Cycle().GetUser(), "anna");
    EXPECT_EQ(Cycle().GetPassword(), "pass word");
    EXPECT_EQ(Dlg::PlaySound(Window()), FALSE);
    EXPECT_EQ(Cycle().m_nLastCount, 4) << "kept across Hide and Check";
}

TEST_F(CheckCycle, HideAndCheckWithoutATrayHostMinimizesAndStillArms) {
    // Has to come after the fixture's Restart, whose ResetAll puts the fakes back to their
    // defaults. Without a tray there is no icon to bring a hidden window back, hence
    // ShowWindow(6), minimize, in place of ShowWindow(0), hide.
    fake::TrayHost().present = false;
    FillForm("pop.example.org", "anna", "pw", "2", true);
    Dlg::OnHideAndCheck(Window());
    const std::vector<std::string> trace = Trace();
    ASSERT_GE(trace.size(), 4u);
    // Just the four calls up to the timer matter here; the size asserted before keeps begin() + 4
    // within the trace.
    EXPECT_EQ(std::vector<std::string>(trace.begin(), trace.begin() + 4),
              (std::vector<std::string>{"Worker start(1038, 1)", "ShowWindow(6)", "KillTimer(1)",
                                        "SetTimer(1, 120000)"}));
    EXPECT_EQ(Cycle().GetServer(), "pop.example.org");
}

TEST_F(CheckCycle, HideAndCheckAgainStartsThePeriodAnewAndAbandonsTheCheckInFlight) {
    RefusingPort first;
    FillForm("127.0.0.1:" + std::to_string(first.Port()), "anna", "pw", "7", true);
    Dlg::OnHideAndCheck(Window());
    // The first check has been started but its work has not run, which is how a slow server looks
    // to the window.
    ASSERT_EQ(fake::PendingWork(), 1);
    ScriptedServer second(Mailbox(1));
    FillForm("127.0.0.1:" + std::to_string(second.Port()), "bert", "pw2", "3600", true);
    fake::Events().clear();
    Dlg::OnHideAndCheck(Window());
    // 3600 minutes, the longest period the form accepts, times 60000 ms. It still fits a 32-bit
    // unsigned timer period.
    EXPECT_EQ(fake::TimerPeriod(Window(), app::CHECK_TIMER), 216000000u) << "60 hours";
    EXPECT_EQ(Cycle().GetUser(), "bert");
    EXPECT_EQ(fake::Count("Worker start"), 1u) << "a check with the new account at once";

    // The abandoned check fails at once, unheard; the new one's count is what shows.
    FinishWork();
    FinishAnimation();
    // The first account's port refuses connections, so its result would have opened a box had the
    // window still listened to it. FinishWork ran both pieces of work.
    EXPECT_TRUE(fake::MessageBoxes().shown.empty()) << "no box for the abandoned check";
    EXPECT_EQ(Cycle().m_nLastCount, 1);
    ASSERT_EQ(fake::Notifications().shown.size(), 1u);
    EXPECT_EQ(fake::Notifications().shown[0].text,
              "1 new message(s) on 127.0.0.1:" + std::to_string(second.Port()));
}

TEST_F(CheckCycle, AFailedValidationLeavesTimerPeriodAndAccountAsTheyWere) {
    FillForm("pop.example.org", "anna", "pw", "7", true);
    Dlg::OnHideAndCheck(Window());
    // The first Hide and Check hid the window; the user has opened the form again.
    Window().ShowWindow(SW_SHOW);
    // One step outside either end of the range, and a text that is no number. Validation has to be
    // finished before anything is changed: hiding, killing the timer or handing over the account
    // beforehand would leave the cycle half armed with the rejected form.
    for (const char* minutes : {"0", "3601", "seven"}) {
        SCOPED_TRACE(minutes);
        FillForm("other.example.net", "bert", "other", minutes, true);
        fake::Events().clear();
        Dlg::OnHideAndCheck(Window());
        EXPECT_EQ(fake::Count("MessageBox"), 1u) << "the form told the user";
        EXPECT_FALSE(fake::Happened("ShowWindow"));
        EXPECT_FALSE(fake::Happened("SetTimer"));
        EXPECT_FALSE(fake::Happened("KillTimer"));
        EXPECT_FALSE(fake::Happened("Worker start"));
        EXPECT_TRUE(Window().IsWindowVisible());
        EXPECT_EQ(fake::TimerPeriod(Window(), app::CHECK_TIMER), 420000u);
        EXPECT_EQ(Cycle().GetServer(), "pop.example.org");
        EXPECT_EQ(Cycle().GetUser(), "anna");
        EXPECT_EQ(Cycle().GetPassword(), "pw");
    }
}

TEST_F(CheckCycle, AFailedValidationBeforeAnyHideAndCheckArmsNothing) {
    FillForm("pop.example.org", "anna", "pw", "0", true);
    Dlg::OnHideAndCheck(Window());
    EXPECT_FALSE(fake::TimerPeriod(Window(), app::CHECK_TIMER));
    EXPECT_TRUE(Window().IsWindowVisible());
    // Stays unarmed, so a later Check now will still read the form first.
    EXPECT_FALSE(Cycle().IsArmed());
    EXPECT_FALSE(fake::Happened("Worker start"));
}

TEST_F(CheckCycle, TheArmedTimersTicksRunChecks) {
    ScriptedServer first(Mailbox(1));
    FillForm("127.0.0.1:" + std::to_string(first.Port()), "anna", "pw", "1", true);
    Dlg::OnHideAndCheck(Window());
    FinishWork();
    FinishAnimation();
    EXPECT_EQ(LastIcon(), res::IDI_NEW_MAIL);
    EXPECT_EQ(Cycle().m_nLastCount, 1);

    ScriptedServer second(Mailbox(2));
    Aim(second.Port());
    // Tick would dispatch WM_TIMER whether or not a timer is set. FireTimer's result is asserted
    // instead, so that this check is known to come from the timer that was armed.
    ASSERT_TRUE(fake::FireTimer(Window(), app::CHECK_TIMER));
    FinishWork();
    FinishAnimation();
    EXPECT_EQ(Cycle().m_nLastCount, 2);
}

// What a check meets: a mailbox of that many messages, or one of the two ways to
// get no count.
constexpr int kRefused = -1;   // nothing listens: Connect fails, the box tells
// Both values are negative so that neither can be taken for a message count, which starts at 0.
constexpr int kStatFails = -2; // logged in, but STAT answers -ERR: no box

// One check's outcome, as the fakes saw it.
struct Outcome {
    bool newMail;
    // The reference after this check, against which the next one is compared. A failed check has
    // to leave it as it was.
    int lastCount;
    const char* notification; // its text; null: none shown
};

struct Case {
    const char* name;
    std::vector<int> mailboxes; // per check
    // Needs one entry for each of mailboxes: the loop walks mailboxes and uses the same index
    // here.
    std::vector<Outcome> outcomes;
};

TEST_F(CheckCycle, TheCountDecidesAgainstThePreviousCheck) {
    // The new messages are the count less the reference, and a lower count becomes the new
    // reference without a word. With 5, 2, 3 the third check reports 3 - 2 = 1, although 5 had
    // been there before. With 3, a failure, 4 it reports 4 - 3 = 1, because the failure did not
    // set the reference to 0.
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
        // A new window starts from a reference of 0, so no case inherits the count of the one
        // before.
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
            fake::MessageBoxes().shown.clear();
            // The user has seen what the check before found.
            Cycle().MarkSeen();
            fake::Events().clear();
            Check();
            const Outcome& want = c.outcomes[i];
            EXPECT_EQ(LastIcon(), want.newMail ? res::IDI_NEW_MAIL : res::IDI_NO_NEW_MAIL);
            EXPECT_EQ(Cycle().m_nLastCount, want.lastCount);
            // A refusal is told in a box once; no case here has two of them, so the silence after
            // a repeated failure does not come into play.
            EXPECT_EQ(fake::Count("MessageBox"), mailbox == kRefused ? 1u : 0u);
            const auto& shown = fake::Notifications().shown;
            if (want.notification) {
                ASSERT_EQ(shown.size(), 1u);
                EXPECT_EQ(shown[0].title, "Mobrik?");
                EXPECT_EQ(shown[0].text, want.notification);
            } else {
                // The streamed text is evaluated only if the expectation fails, which is when
                // shown[0] exists.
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
    Dlg::OnHideAndCheck(Window());
    FinishWork();
    FinishAnimation();
    // The port is part of the server's text here, so this is another server to the cycle. Were the
    // reference of 1 kept, the notification would speak of 4 - 1 = 3 messages.
    FillForm("127.0.0.1:" + std::to_string(second.Port()), "mobrik", "secret", "1", false);
    Dlg::OnHideAndCheck(Window());
    FinishWork();
    FinishAnimation();
    const auto& shown = fake::Notifications().shown;
    // On the desktop the second replaces the first; the fake keeps a record of both.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "1 new message(s) on 127.0.0.1:" + std::to_string(first.Port()));
    // Another server starts afresh: all its messages are new.
    EXPECT_EQ(shown[1].text, "4 new message(s) on 127.0.0.1:" + std::to_string(second.Port()));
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
    // The fake still records the request and merely reports failure, so one entry in shown means
    // that the notification was tried, not that it appeared.
    fake::Notifications().result = FALSE;
    ScriptedServer server(Mailbox(2));
    Aim(server.Port());
    Dlg::PlaySound(Window()) = TRUE;
    Check();
    EXPECT_EQ(fake::Notifications().shown.size(), 1u);
    EXPECT_EQ(LastIcon(), res::IDI_NEW_MAIL);
    EXPECT_EQ(fake::Sounds().played.size(), 1u);
    EXPECT_EQ(Cycle().m_nLastCount, 2);
    EXPECT_TRUE(fake::MessageBoxes().shown.empty());
}

// The animation runs by its timer while the worker asks the server; whichever ends
// last shows the result, so the order of the icons is the same either way.
TEST_F(CheckCycle, TheAnimationsFiveFramesComeByTimerAndTheResultAfterThem) {
    // Message 275 is WM_TIMER, and its default handling closes each tick. The check timer's tick
    // brings the first frame, and four ticks of timer 5 bring the others: 129, 134, 129, 134. The
    // fourth also kills the timer, since a window timer goes on until it is killed.
    const std::vector<std::string> frames = {"Worker start(1035, 1)",
                                             "icon 134",
                                             "SetTimer(5, 250)",
                                             "default(275, 1)",
                                             "icon 129",
                                             "default(275, 5)",
                                             "icon 134",
                                             "default(275, 5)",
                                             "icon 129",
                                             "default(275, 5)",
                                             "icon 134",
                                             "KillTimer(5)"};
    const std::vector<std::string> newMail = {
        "icon 130", "ShowNotification(Mobrik?, 2 new message(s) on 127.0.0.1)",
        "PlaySound(133, 0x40005)", "tip"};
    for (const bool answerFirst : {true, false}) {
        SCOPED_TRACE(answerFirst ? "the answer during the animation" : "the answer after it");
        Restart();
        ScriptedServer server(Mailbox(2));
        Aim(server.Port());
        fake::Events().clear();
        Tick(app::CHECK_TIMER);
        EXPECT_FALSE(fake::Happened("Sleep")) << "the window's thread never sleeps";
        // The worker's answer is delivered before the first animation tick. It has to be held back
        // until the last frame, or the remaining frames would paint over the result.
        if (answerFirst)
            FinishWork();
        FinishAnimation();
        if (!answerFirst) {
            EXPECT_EQ(LastIcon(), res::IDI_CHECKING) << "the last frame stays up during the check";
            FinishWork();
        }
        std::vector<std::string> want = frames;
        want.push_back("default(275, 5)"); // the last frame's tick
        if (answerFirst) {
            // With the answer already there, the last animation tick shows the result itself, so
            // these calls come before that tick's default handling. With a late answer the
            // worker's message shows it, after the tick is over.
            want.insert(want.end() - 1, newMail.begin(), newMail.end());
        } else {
            want.insert(want.end(), newMail.begin(), newMail.end());
        }
        EXPECT_EQ(Trace(), want);
    }
}

TEST_F(CheckCycle, NoNewMailStartsTheRevertFirstAndItsTickRestoresIdleOnce) {
    ScriptedServer server(Mailbox(0));
    Aim(server.Port());
    fake::Events().clear();
    Check();
    const std::vector<std::string> check = Trace();
    ASSERT_GE(check.size(), 4u);
    // The revert timer is started before the icon changes. Its 3500 ms are how long the "no new
    // mail" icon stays before the idle one returns.
    EXPECT_EQ(
        std::vector<std::string>(check.end() - 4, check.end()),
        (std::vector<std::string>{"SetTimer(3, 3500)", "icon 135", "tip", "default(275, 5)"}));
    EXPECT_EQ(fake::TimerPeriod(Window(), app::REVERT_TIMER), 3500u);

    fake::Events().clear();
    Tick(app::REVERT_TIMER);
    // The tick kills its own timer, or the idle icon would be set again every 3.5 seconds, even
    // over a later result.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"icon 129", "KillTimer(3)", "default(275, 3)"}));
    EXPECT_FALSE(fake::TimerPeriod(Window(), app::REVERT_TIMER));
}

TEST_F(CheckCycle, NewMailLeavesAPendingRevertAlone) {
    {
        ScriptedServer server(Mailbox(0));
        Aim(server.Port());
        Check(); // no new mail: a revert is pending
    }
    ScriptedServer server(Mailbox(1));
    Aim(server.Port());
    fake::Events().clear();
    Check();
    EXPECT_EQ(LastIcon(), res::IDI_NEW_MAIL);
    // Asked by the timer's id, because the check sets and kills the animation timer as well.
    EXPECT_FALSE(fake::Happened("SetTimer", {static_cast<long long>(app::REVERT_TIMER)}));
    EXPECT_FALSE(fake::Happened("KillTimer", {static_cast<long long>(app::REVERT_TIMER)}));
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
        // Set after Restart, which replaces the window and the setting with it.
        Dlg::PlaySound(Window()) = c.playSound;
        ScriptedServer server(Mailbox(c.count));
        Aim(server.Port());
        Check();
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
    Cycle().m_nLastCount = 4;
    fake::Events().clear();
    Check();
    ASSERT_EQ(fake::MessageBoxes().shown.size(), 1u);
    const fake::ShownBox& box = fake::MessageBoxes().shown[0];
    EXPECT_EQ(box.text, "Invalid username/password combination");
    EXPECT_EQ(box.caption, "'Mobrik?' Connection Error");
    EXPECT_EQ(box.type, MB_ICONERROR);
    EXPECT_EQ(box.owner, Window().GetSafeHwnd());
    const std::vector<std::string> trace = Trace();
    ASSERT_GE(trace.size(), 6u);
    // The box is closed before the revert timer starts, so the 3.5 seconds of the "no new mail"
    // icon do not run out behind an open box.
    EXPECT_EQ(std::vector<std::string>(trace.end() - 6, trace.end()),
              (std::vector<std::string>{"MessageBox(Invalid username/password combination)",
                                        "MessageBox closed", "SetTimer(3, 3500)", "icon 135", "tip",
                                        "default(275, 5)"}));
    EXPECT_EQ(Cycle().m_nLastCount, 4) << "no count: the reference stays";
    EXPECT_TRUE(fake::Notifications().shown.empty());
}

TEST_F(CheckCycle, AFailedStatShowsNoBoxAndStillQuits) {
    ScriptedServer server(StatFails());
    Aim(server.Port());
    Check();
    // A failed STAT is told in the tray tip alone.
    EXPECT_TRUE(fake::MessageBoxes().shown.empty());
    EXPECT_EQ(LastIcon(), res::IDI_NO_NEW_MAIL);
    EXPECT_EQ(Cycle().m_nLastCount, 0) << "no count: the reference stays";
    const std::string sent = server.Received();
    EXPECT_EQ(sent.substr(sent.size() - 6), "QUIT\r\n") << sent;
}

// At most one check at a time: ticks during a check, during its animation or while
// its box is open, are dropped; the timer's next tick is the next check.
TEST_F(CheckCycle, TicksDuringACheckOrItsBoxAreDropped) {
    RefusingPort refusing;
    Aim(refusing.Port());
    fake::Events().clear();
    Tick(app::CHECK_TIMER);
    Tick(app::CHECK_TIMER); // while the worker asks
    Cycle().CheckNow();
    EXPECT_EQ(fake::Count("Worker start"), 1u);

    int ticksInBox = 0;
    // An open message box runs its own message loop, so timers and menu commands still reach the
    // window. The cycle has to count as busy until the box is closed, or a second failure would
    // open a box on top of the first.
    fake::MessageBoxes().whileOpen = [&] {
        Tick(app::CHECK_TIMER);
        Tick(app::REVERT_TIMER);
        Cycle().CheckNow();
        ticksInBox = 2;
    };
    FinishWork();
    FinishAnimation();
    // Shows that the callback ran; without it the expectations that follow would hold even if no
    // box had opened.
    ASSERT_EQ(ticksInBox, 2);
    EXPECT_EQ(fake::Count("Worker start"), 1u) << "nothing started inside the box";
    EXPECT_EQ(fake::MessageBoxes().shown.size(), 1u) << "boxes never stack";
    EXPECT_EQ(fake::MessageBoxes().shown[0].text,
              "Unable to connect to server\nNothing answers on that port of the server.");
    EXPECT_EQ(LastIcon(), res::IDI_NO_NEW_MAIL) << "the check ended after its box";

    ScriptedServer later(Mailbox(2));
    Aim(later.Port());
    fake::MessageBoxes().whileOpen = nullptr;
    Check();
    EXPECT_EQ(LastIcon(), res::IDI_NEW_MAIL);
    EXPECT_EQ(Cycle().m_nLastCount, 2);
}

// Offline for an hour is one box, not one per period; a check that succeeds, or one
// that fails otherwise, ends the silence.
TEST_F(CheckCycle, AFailureIsToldOnce) {
    struct Step {
        const char* meets; // "refused", "wrong password", "stat fails", or "mailbox"
        bool box;
    };
    // What counts is the last failure told. A failed STAT shows no box and does not end the
    // silence, so the "refused" after it stays quiet. A wrong password is told and takes the place
    // of the refusal, which is then told again. A successful check clears it too. That makes four
    // boxes in ten checks.
    const std::vector<Step> steps = {
        {"refused", true},         {"refused", false}, {"refused", false},
        {"stat fails", false},     {"refused", false}, {"wrong password", true},
        {"wrong password", false}, {"refused", true},  {"mailbox", false},
        {"refused", true},
    };
    // A running total, since the record of shown boxes is not cleared between the steps.
    std::size_t boxes = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE("check " + std::to_string(i + 1) + ": " + step.meets);
        std::unique_ptr<ScriptedServer> server;
        RefusingPort refusing;
        const std::string meets = step.meets;
        if (meets == "refused")
            Aim(refusing.Port());
        else {
            server = std::make_unique<ScriptedServer>(meets == "wrong password" ? WrongPassword()
                                                      : meets == "stat fails"   ? StatFails()
                                                                                : Mailbox(0));
            Aim(server->Port());
        }
        Check();
        if (step.box)
            ++boxes;
        EXPECT_EQ(fake::MessageBoxes().shown.size(), boxes);
        EXPECT_EQ(LastIcon(), res::IDI_NO_NEW_MAIL) << "every check ends as it did";
    }
}

TEST_F(CheckCycle, TheTipSaysWhereThingsStand) {
    EXPECT_EQ(LastTip(), "Mobrik") << "the test's own tip until a check";
    struct TipCase {
        const char* name;
        std::vector<Action> script; // empty: a refused connection
        const char* tip;
    };
    // The cases share one window, and the tip gives the messages waiting, not the new ones: after
    // three, the next case reads "1 message". The time is a literal, so the clock the tip reads
    // has to stand at 14:02 in these tests. A failure takes the place of the count and of the note
    // on encryption.
    const std::vector<TipCase> cases = {
        {"three waiting", Mailbox(3), "Mobrik - 3 messages, checked 14:02, not encrypted"},
        {"one waiting", Mailbox(1), "Mobrik - 1 message, checked 14:02, not encrypted"},
        {"none waiting", Mailbox(0), "Mobrik - 0 messages, checked 14:02, not encrypted"},
        {"refused", {}, "Mobrik - Unable to connect to server (14:02)"},
        {"wrong password", WrongPassword(),
         "Mobrik - Invalid username/password combination (14:02)"},
        {"stat fails", StatFails(), "Mobrik - STATus couldn't be retrieved (14:02)"},
    };
    for (const TipCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ScriptedServer> server;
        RefusingPort refusing;
        if (c.script.empty())
            Aim(refusing.Port());
        else {
            server = std::make_unique<ScriptedServer>(c.script);
            Aim(server->Port());
        }
        Check();
        EXPECT_EQ(LastTip(), c.tip);
        // 63 characters and the terminating null fill a tip field of 64.
        EXPECT_LE(LastTip().size(), 63u);
    }
}

// The client's failures stay English; the box and the tip show them in the language
// in effect, every line of them.
TEST_F(CheckCycle, TheBoxAndTheTipSpeakTheLanguageInEffect) {
    afx::SetResourceLanguage(afx::Language::German);
    {
        ScriptedServer server(Mailbox(3));
        Aim(server.Port());
        Check();
        EXPECT_EQ(LastTip(),
                  "Mobrik - 3 Nachrichten, gepr" RES_UUML "ft 14:02, unverschl" RES_UUML "sselt");
    }
    {
        // The longest count: the note only where the tip still holds it.
        ScriptedServer server(Mailbox(2000000000));
        Aim(server.Port());
        Check();
        const std::string tip = LastTip();
        EXPECT_LE(tip.size(), 63u);
        EXPECT_TRUE(tip.starts_with("Mobrik - 2000000000 Nachrichten, gepr" RES_UUML "ft 14:02"))
            << tip;
        // The tip without the note is 46 characters long, and the note adds 17, which makes
        // exactly 63 if the umlaut takes one byte. If it takes two, the sum is 47 + 18 = 65 and
        // the note has to go. Both endings are therefore accepted, but not a note cut in the
        // middle.
        EXPECT_TRUE(tip.ends_with("14:02") || tip.ends_with(", unverschl" RES_UUML "sselt"))
            << "the note whole or not at all: " << tip;
    }
    RefusingPort refusing;
    Aim(refusing.Port());
    Check();
    // Set back before the first ASSERT, which leaves the test when it fails and would leave German
    // on for the tests that follow. The fakes have already recorded the German texts.
    afx::SetResourceLanguage(afx::Language::English);
    ASSERT_EQ(fake::MessageBoxes().shown.size(), 1u);
    EXPECT_EQ(fake::MessageBoxes().shown[0].caption, "'Mobrik?' Verbindungsfehler");
    EXPECT_EQ(fake::MessageBoxes().shown[0].text, "Keine Verbindung zum Server m" RES_OUML "glich\n"
                                                  "Auf diesem Port des Servers antwortet nichts.");
    // The tip takes the first line of the failure; the second, with the reason, is for the box.
    EXPECT_EQ(LastTip(), "Mobrik - Keine Verbindung zum Server m" RES_OUML "glich (14:02)");
}

TEST_F(CheckCycle, CheckNowChecksAtOnceAndArmsFirstWhenNothingIsArmed) {
    ScriptedServer server(Mailbox(1));
    FillForm("127.0.0.1:" + std::to_string(server.Port()), "anna", "pw", "5", true);
    fake::Events().clear();
    Window().Dispatch(WM_COMMAND, res::ID_CHECK_NOW, 0);
    EXPECT_TRUE(Cycle().IsArmed()) << "before any Hide and Check, it hands over the form";
    EXPECT_FALSE(Window().IsWindowVisible());
    // Arming from the menu command and the command's own check must not add up to two checks.
    EXPECT_EQ(fake::Count("Worker start"), 1u);
    FinishWork();
    FinishAnimation();
    EXPECT_EQ(Cycle().m_nLastCount, 1);

    ScriptedServer again(Mailbox(2));
    Aim(again.Port());
    fake::Events().clear();
    Window().Dispatch(WM_COMMAND, res::ID_CHECK_NOW, 0);
    EXPECT_EQ(fake::Count("Worker start"), 1u);
    // Asked by id, because the check's animation sets a timer of its own.
    EXPECT_FALSE(fake::Happened("SetTimer", {static_cast<long long>(app::CHECK_TIMER)}))
        << "the period goes on as it was";
    FinishWork();
    FinishAnimation();
    EXPECT_EQ(Cycle().m_nLastCount, 2);
}

TEST_F(CheckCycle, AWorkerThatCannotStartFailsTheCheckAsASocketThatCannotBeCreated) {
    RefusingPort nobody; // never reached: no thread asks
    Aim(nobody.Port());
    fake::FailNextWorkerStart();
    Tick(app::CHECK_TIMER);
    // There is no FinishWork, as no work was started. The failure waits for the end of the
    // animation like a worker's answer, and is shown then.
    FinishAnimation();
    ASSERT_EQ(fake::MessageBoxes().shown.size(), 1u);
    EXPECT_EQ(fake::MessageBoxes().shown[0].text, "Unable to create the socket.");
    EXPECT_EQ(LastIcon(), res::IDI_NO_NEW_MAIL);
    // If the check still counted as running, each later tick would be dropped and no check would
    // follow again.
    EXPECT_FALSE(Cycle().IsCheckRunning());
}

// The program's end does not wait for a check in flight beyond a bound.
TEST_F(CheckCycle, TheEndLetsACheckInFlightGoWithinABound) {
    StalledPort stalled;
    Aim(stalled.Port());
    Tick(app::CHECK_TIMER);
    fake::Events().clear();
    // Destroying the window ends the cycle, which waits 500 ms for the worker and then lets it go.
    // A worker's work may thus outlive the window and must not depend on it.
    EndWindow();
    EXPECT_EQ(fake::Shown({"Worker join"}), (std::vector<std::string>{"Worker join(500)"}));
    EXPECT_EQ(fake::PendingWork(), 1) << "the check was never waited for beyond the bound";
}

TEST_F(CheckCycle, WakingAbandonsTheCheckInFlightWithoutItsBoxAndChecksSoonThenEveryPeriod) {
    RefusingPort refusing;
    // The delay of 0 begins a check at once, so there is one in flight when the machine goes to
    // sleep.
    Cycle().Arm("127.0.0.1", refusing.Port(), "mobrik", "secret", 7, 0);
    ASSERT_EQ(fake::PendingWork(), 1) << "Hide and Check's check is in flight";
    EXPECT_EQ(fake::Power().watched, std::vector<HWND>{Window().GetSafeHwnd()});

    Window().Dispatch(WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
    EXPECT_EQ(fake::PendingWork(), 1) << "going to sleep changes nothing";
    EXPECT_TRUE(Cycle().IsCheckRunning());

    fake::Events().clear();
    Window().Dispatch(WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
    EXPECT_FALSE(Cycle().IsCheckRunning());
    EXPECT_EQ(LastIcon(), res::IDI_IDLE);
    // The periodic timer is stopped until the delayed check has been made, so the two cannot come
    // close together after waking.
    EXPECT_FALSE(fake::TimerPeriod(Window(), app::CHECK_TIMER));
    EXPECT_EQ(fake::TimerPeriod(Window(), app::FIRST_CHECK_TIMER), app::kFirstCheckDelayMs);
    FinishWork(); // the abandoned check's failure comes too late
    FinishAnimation();
    EXPECT_TRUE(fake::MessageBoxes().shown.empty()) << "no box for a check from before the sleep";

    ScriptedServer server(Mailbox(2));
    Cycle().Arm("127.0.0.1", server.Port(), "mobrik", "secret", 7, app::kFirstCheckDelayMs);
    // Waking a second time, now with a server that answers and no check in flight, to follow the
    // delayed check through to its end.
    Window().Dispatch(WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
    Check(app::FIRST_CHECK_TIMER);
    EXPECT_EQ(Cycle().m_nLastCount, 2);
    EXPECT_FALSE(fake::TimerPeriod(Window(), app::FIRST_CHECK_TIMER)) << "once";
    // 7 times 60000 is 420000 ms, set anew when the first check timer fires.
    EXPECT_EQ(fake::TimerPeriod(Window(), app::CHECK_TIMER), 7u * app::kMsPerMinute)
        << "the period counts from the check after waking";
}

TEST_F(CheckCycle, WakingBeforeAnyHideAndCheckChangesNothing) {
    Window().Dispatch(WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
    EXPECT_FALSE(fake::TimerPeriod(Window(), app::FIRST_CHECK_TIMER));
    EXPECT_FALSE(fake::Happened("Worker start"));
}

TEST_F(CheckCycle, OfflineADueCheckIsSkippedQuietlyAndTheNetworksReturnBringsOneSoon) {
    // Sets the state without telling the watchers; SetNetworkState further down also notifies
    // them, by a posted message that PumpPosted delivers.
    fake::Network().state = NetworkState::Offline;
    Cycle().Arm("pop.example.org", 110, "anna", "pw", 5, 0);
    EXPECT_EQ(fake::Network().watched.count(Window().GetSafeHwnd()), 1u);
    Tick(app::CHECK_TIMER);
    EXPECT_FALSE(fake::Happened("Worker start")) << "no connection while offline";
    EXPECT_TRUE(fake::MessageBoxes().shown.empty());
    EXPECT_EQ(LastTip(), "Mobrik - Offline");
    EXPECT_EQ(LastIcon(), res::IDI_IDLE) << "no animation for a check that is not made";

    ScriptedServer server(Mailbox(1));
    Cycle().Arm("127.0.0.1", server.Port(), "mobrik", "secret", 5, app::kFirstCheckDelayMs);
    Tick(app::CHECK_TIMER); // a loopback server needs no network
    // The log has not been cleared since the test began, so this count of 1 also confirms that the
    // two offline attempts started no worker.
    EXPECT_EQ(fake::Count("Worker start"), 1u);
    FinishWork();
    FinishAnimation();
    EXPECT_EQ(Cycle().m_nLastCount, 1);

    Cycle().Arm("pop.example.org", 110, "anna", "pw", 5, app::kFirstCheckDelayMs);
    // Skipped because the network is still away, and remembered: this skipped check is what the
    // network's return makes up for.
    Tick(app::CHECK_TIMER);
    fake::Events().clear();
    fake::SetNetworkState(NetworkState::Online);
    fake::PumpPosted();
    EXPECT_EQ(fake::TimerPeriod(Window(), app::NETWORK_BACK_TIMER), app::kNetworkBackDelayMs);
    EXPECT_EQ(fake::Count("Worker start"), 0u) << "not at the very moment";
    // FireTimer's result is asserted, so the check is known to come from the timer set on the
    // network's return.
    ASSERT_TRUE(fake::FireTimer(Window(), app::NETWORK_BACK_TIMER));
    EXPECT_EQ(fake::Count("Worker start"), 1u) << "the check that the network's return brought";
    EXPECT_FALSE(fake::TimerPeriod(Window(), app::NETWORK_BACK_TIMER)) << "once";
}

TEST_F(CheckCycle, TheNetworksReturnWithoutASkippedCheckBringsNone) {
    ScriptedServer server(Mailbox(0));
    Aim(server.Port());
    Check();
    // The last check was made and none fell due while offline, so there is nothing to make up for
    // when the network is back.
    fake::Network().state = NetworkState::Offline;
    fake::SetNetworkState(NetworkState::Online);
    fake::PumpPosted();
    EXPECT_FALSE(fake::TimerPeriod(Window(), app::NETWORK_BACK_TIMER));
}

TEST_F(CheckCycle, ServersOnThisMachineAreCheckedOffline) {
    fake::Network().state = NetworkState::Offline;
    const struct {
        const char* server;
        bool local;
    } cases[] = {
        {"127.0.0.1", true},        {"127.4.5.6:1100", true},    {"localhost", true},
        {"LocalHost:995", true},    {"pop3s://localhost", true}, {"mail.localhost", true},
        {"pop.example.org", false}, {"192.0.2.10", false},       {"localhost.example", false},
        {"notlocalhost", false},    {"128.0.0.1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        Restart();
        // Restart has put the network fake back to its default, so the state is set again for each
        // case.
        fake::Network().state = NetworkState::Offline;
        Cycle().Arm(c.server, 110, "anna", "pw", 5, 0);
        EXPECT_EQ(fake::Count("Worker start"), c.local ? 1u : 0u);
    }
}

TEST_F(CheckCycle, AnotherTimerIsOnlyPassedOn) {
    Cycle().m_nLastCount = 7;
    fake::Events().clear();
    Tick(2);
    Tick(4711);
    // Neither id belongs to the check cycle, so nothing but the default handling of WM_TIMER,
    // message 275, may show in the trace.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"default(275, 2)", "default(275, 4711)"}));
    EXPECT_EQ(Cycle().m_nLastCount, 7);
}

} // namespace
