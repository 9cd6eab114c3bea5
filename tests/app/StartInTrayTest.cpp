// The start at login on the recording fakes: the program started with the
// autostart entries' option goes to the tray without its window and checks soon,
// when the stored settings allow a check; otherwise, and without the option, it
// starts as always, with its form.
#include "app/CheckCycle.h"
#include "app/MailCheckApp.h"
#include "app/MailCheckDlg.h"
#include "res/Resource.h"
#include "tests/fakes/EventLog.h"
#include "tests/fakes/FakeApp.h"
#include "tests/fakes/FakeDialog.h"
#include "tests/fakes/FakeIcon.h"
#include "tests/fakes/FakeMenu.h"
#include "tests/fakes/FakeMessageBox.h"
#include "tests/fakes/FakePaint.h"
#include "tests/fakes/FakeProtect.h"
#include "tests/fakes/FakeShell.h"
#include "tests/fakes/FakeSound.h"
#include "tests/fakes/FakeSystemMenu.h"
#include "tests/fakes/FakeTimer.h"
#include "tests/fakes/FakeTrayHost.h"
#include "tests/fakes/FakeWnd.h"
#include "tests/fakes/FakeWorker.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

using namespace afx;
using app::CMailCheckApp;
using app::CMailCheckDlg;

namespace {

// A server that refuses at once: a check that runs ends in the error box.
constexpr const char* kRefusingServer = "127.0.0.1:1";

class StartInTray : public ::testing::Test {
public:
    void SetUp() override {
        fake::ResetAll();
        fake::CreateControls(res::IDD_MAIN);
    }

    // An earlier run in which the user filled the form and chose Exit.
    void Saved(const std::string& password, const std::string& minutes) {
        Run("", [&](CMailCheckDlg& window) {
            fake::Dialog().controls[res::IDC_SERVER].text = kRefusingServer;
            fake::Dialog().controls[res::IDC_USER].text = "anna";
            fake::Dialog().controls[res::IDC_PASSWORD].text = password;
            fake::Dialog().controls[res::IDC_MINUTES].text = minutes;
            Choose(window, afx::IDOK);
        });
        fake::ResetTimers();
        fake::Events().clear();
        fake::CreateControls(res::IDD_MAIN);
    }

    // What a start with this command line shows and arms, seen from within its run.
    struct Start {
        bool visible = true;
        std::optional<UINT> checkPeriod;
        std::optional<UINT> firstCheck;
    };
    Start Started(const char* commandLine) {
        Start seen;
        Run(commandLine, [&](CMailCheckDlg& window) {
            seen.visible = window.IsWindowVisible();
            seen.checkPeriod = fake::TimerPeriod(window, app::CHECK_TIMER);
            seen.firstCheck = fake::TimerPeriod(window, app::FIRST_CHECK_TIMER);
            if (m_duringRun)
                m_duringRun(window);
            Choose(window, afx::IDCANCEL);
        });
        return seen;
    }

    void Run(const char* commandLine, const std::function<void(CMailCheckDlg&)>& user) {
        fake::Dialog().whileModal = [user](CDialog& dialog) {
            user(static_cast<CMailCheckDlg&>(dialog));
        };
        m_app.SetCmdLine(commandLine);
        m_app.InitInstance();
    }

    static void Choose(CMailCheckDlg& window, UINT command) {
        window.Dispatch(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
    }

    CMailCheckApp m_app;
    std::function<void(CMailCheckDlg&)> m_duringRun;
};

TEST_F(StartInTray, WithACheckableAccountTheWindowStaysHiddenAndTheFirstCheckComesSoon) {
    Saved("secret", "7");
    bool checked = false;
    bool firstCheckAgain = true;
    m_duringRun = [&](CMailCheckDlg& window) {
        EXPECT_EQ(fake::PendingWork(), 0) << "no check before the first one's delay";
        ASSERT_TRUE(fake::FireTimer(window, app::FIRST_CHECK_TIMER));
        fake::RunWork();
        fake::PumpPosted();
        for (int frame = 0; frame < 4; ++frame)
            fake::FireTimer(window, app::ANIMATION_TIMER);
        checked = !fake::MessageBoxes().shown.empty();
        firstCheckAgain = fake::TimerPeriod(window, app::FIRST_CHECK_TIMER).has_value();
    };
    const Start start = Started("--tray");
    EXPECT_FALSE(start.visible);
    EXPECT_EQ(fake::Count("StartHidden"), 1u);
    EXPECT_EQ(start.checkPeriod, 7u * app::kMsPerMinute) << "the period runs from the start";
    EXPECT_EQ(start.firstCheck, app::kFirstCheckDelayMs);
    EXPECT_TRUE(checked) << "the first check did not run (its error box never showed)";
    EXPECT_FALSE(firstCheckAgain) << "the first check comes once";
}

// Only the option, in either spelling, among any other arguments, starts in the tray.
TEST_F(StartInTray, OnlyTheOptionStartsInTheTray) {
    Saved("secret", "7");
    const struct {
        const char* commandLine;
        bool inTray;
    } cases[] = {
        {"--tray", true},     {"/tray", true},
        {"/TRAY", true},      {" -x  /tray  y", true},
        {"", false},          {"--trayx", false},
        {"tray", false},      {"--tra", false},
        {"\"/tray\"", false}, {"--hide-and-check", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandLine);
        fake::ResetTimers();
        const Start start = Started(c.commandLine);
        EXPECT_EQ(start.visible, !c.inTray);
        EXPECT_EQ(start.checkPeriod.has_value(), c.inTray);
        EXPECT_EQ(start.firstCheck.has_value(), c.inTray);
    }
}

// Settings with which Hide and Check would stop, or a check could only fail,
// open the form as at every start, without a message.
TEST_F(StartInTray, SettingsThatCannotBeCheckedOpenTheForm) {
    const struct {
        const char* what;
        std::function<void(StartInTray&)> arrange;
    } cases[] = {
        {"nothing stored", [](StartInTray&) {}},
        {"no password", [](StartInTray& t) { t.Saved("", "7"); }},
        {"the password cannot be opened",
         [](StartInTray& t) {
             t.Saved("secret", "7");
             fake::Protection().unprotectFails = true;
         }},
        {"minutes below the range",
         [](StartInTray& t) {
             t.Saved("secret", "7");
             fake::Store("Halvenox\\Mobrik\\Account", "CheckTime",
                         {ProfileValue::Type::Number, {0, 0, 0, 0}});
         }},
        {"minutes above the range",
         [](StartInTray& t) {
             t.Saved("secret", "7");
             fake::Store("Halvenox\\Mobrik\\Account", "CheckTime",
                         {ProfileValue::Type::Number, {0x11, 0x0E, 0, 0}}); // 3601
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.arrange(*this);
        const Start start = Started("--tray");
        EXPECT_TRUE(start.visible);
        EXPECT_FALSE(start.checkPeriod.has_value());
        EXPECT_FALSE(start.firstCheck.has_value());
        EXPECT_FALSE(fake::Happened("StartHidden"));
        EXPECT_TRUE(fake::MessageBoxes().shown.empty()) << "no message at the start";
    }
}

} // namespace
