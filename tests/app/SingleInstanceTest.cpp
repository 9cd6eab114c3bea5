// One running copy per user, on the recording fakes: a start while a copy runs
// opens no window and sends its request (none at the start at login); the exit
// option's exit code says whether a copy still runs; and the running window's
// handling of the requests that reach it.
#include "app/CheckCycle.h"
#include "app/MailCheckApp.h"
#include "app/MailCheckDlg.h"
#include "res/Resource.h"
#include "tests/fakes/EventLog.h"
#include "tests/fakes/FakeApp.h"
#include "tests/fakes/FakeDialog.h"
#include "tests/fakes/FakeInstance.h"
#include "tests/fakes/FakeMessageBox.h"
#include "tests/fakes/FakeWnd.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace afx;
using app::CMailCheckApp;
using app::CMailCheckDlg;

namespace {

constexpr const char* kStoreKey = "Halvenox\\Mobrik\\Account";

class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override {
        fake::ResetAll();
        fake::CreateControls(res::IDD_MAIN);
    }

    // Starts the program with this command line; user acts on its window, if it opens.
    void Start(const char* commandLine, const std::function<void(CMailCheckDlg&)>& user = {}) {
        m_windowOpened = false;
        fake::Dialog().whileModal = [this, user](CDialog& dialog) {
            m_windowOpened = true;
            if (user)
                user(static_cast<CMailCheckDlg&>(dialog));
        };
        m_app.SetCmdLine(commandLine);
        m_app.InitInstance();
        m_exitCode = m_app.ExitInstance();
    }

    static LRESULT Request(CMailCheckDlg& window, WPARAM request) {
        return window.Dispatch(res::WM_INSTANCE_REQUEST, request, 0);
    }

    CMailCheckApp m_app;
    bool m_windowOpened = false;
    int m_exitCode = -1;
};

TEST_F(SingleInstance, TheFirstCopyOpensItsWindowAndListensForRequests) {
    HWND window = nullptr;
    Start("", [&](CMailCheckDlg& w) {
        window = w.m_hWnd;
        w.EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(m_windowOpened);
    EXPECT_EQ(fake::Instance().listeningWindow, window);
    EXPECT_EQ(fake::Instance().listeningMessage, res::WM_INSTANCE_REQUEST);
    EXPECT_EQ(fake::Shown({"ClaimInstance", "ListenForInstanceRequests"}),
              (std::vector<std::string>{"ClaimInstance(" + std::string(m_app.m_pszAppName) + ")",
                                        "ListenForInstanceRequests(1037, " +
                                            std::string(m_app.m_pszAppName) + ")"}));
    EXPECT_EQ(m_exitCode, 0);
}

// With a copy running, no start opens a window; what it sends, and its exit code.
TEST_F(SingleInstance, WhileACopyRunsAStartOpensNoWindowAndHandsOver) {
    const struct {
        const char* commandLine;
        bool endsOnExit;
        std::vector<WPARAM> sent;
        int exitCode;
    } cases[] = {
        {"", true, {INSTANCE_SHOW}, 0},
        {"-x other", true, {INSTANCE_SHOW}, 0},
        {"--tray", true, {}, 0},
        {"/TRAY", true, {}, 0},
        {"--exit", true, {INSTANCE_EXIT}, 0},
        {"/exit", true, {INSTANCE_EXIT}, 0},
        {"/Exit --tray", true, {INSTANCE_EXIT}, 0},
        {"--exit", false, {INSTANCE_EXIT}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandLine);
        SetUp();
        fake::Instance().claim = InstanceClaim::Running;
        fake::Instance().endsOnExit = c.endsOnExit;
        Start(c.commandLine);
        EXPECT_FALSE(m_windowOpened);
        EXPECT_FALSE(fake::Happened("ListenForInstanceRequests"));
        EXPECT_EQ(fake::Instance().sent, c.sent);
        EXPECT_EQ(m_exitCode, c.exitCode);
        EXPECT_EQ(fake::Section(kStoreKey), nullptr) << "nothing stored by this start";
    }
}

TEST_F(SingleInstance, TheExitOptionWaitsBoundedForTheRunningCopyToEnd) {
    fake::Instance().claim = InstanceClaim::Running;
    Start("--exit");
    EXPECT_EQ(fake::Shown({"SendInstanceRequest", "WaitForNoInstance"}),
              (std::vector<std::string>{
                  "SendInstanceRequest(2, " + std::to_string(res::kInstanceRequestMs) + ", " +
                      m_app.m_pszAppName + ")",
                  "WaitForNoInstance(" + std::to_string(res::kInstanceExitWaitMs) + ", " +
                      m_app.m_pszAppName + ")"}));
    EXPECT_LE(res::kInstanceExitWaitMs, 10000u) << "a few seconds, for an installer that waits";
}

TEST_F(SingleInstance, TheExitOptionWithNoCopyRunningEndsAtOnce) {
    Start("--exit");
    EXPECT_FALSE(m_windowOpened);
    EXPECT_FALSE(fake::Happened("SendInstanceRequest"));
    EXPECT_EQ(m_exitCode, 0);
}

// A running copy that does not take the request has ended meanwhile, or is stuck:
// in neither case does a second window open beside it.
TEST_F(SingleInstance, ARequestNotTakenOpensNoSecondWindowWhileTheCopyRuns) {
    fake::Instance().claim = InstanceClaim::Running;
    fake::Instance().takesRequests = false;
    Start("");
    EXPECT_FALSE(m_windowOpened);
}

// Where the platform cannot tell whether a copy runs, the program runs as it did.
TEST_F(SingleInstance, AnUnknownClaimStartsAsAlways) {
    fake::Instance().claim = InstanceClaim::Unknown;
    Start("", [](CMailCheckDlg& w) { w.EndDialog(IDCANCEL); });
    EXPECT_TRUE(m_windowOpened);
}

// The show request brings a hidden or minimized window forward, and never hides a
// shown one (as the tray's Show/Hide would).
TEST_F(SingleInstance, TheShowRequestShowsTheWindowAndNeverHidesIt) {
    struct Seen {
        bool visible;
        bool iconic;
    };
    std::vector<Seen> seen;
    Start("", [&](CMailCheckDlg& w) {
        const auto look = [&] {
            seen.push_back({w.IsWindowVisible() != FALSE, w.IsIconic() != FALSE});
        };
        w.Dispatch(WM_COMMAND, res::IDC_HIDE_AND_CHECK, 0);
        fake::Events().clear();
        EXPECT_EQ(Request(w, INSTANCE_SHOW), 1);
        look();
        EXPECT_TRUE(fake::Happened("SetForegroundWindow")) << "shown and raised";
        EXPECT_EQ(Request(w, INSTANCE_SHOW), 1);
        look();
        w.ShowWindow(SW_MINIMIZE);
        Request(w, INSTANCE_SHOW);
        look();
        w.EndDialog(IDCANCEL);
    });
    ASSERT_EQ(seen.size(), 3u);
    for (const Seen& s : seen) {
        EXPECT_TRUE(s.visible);
        EXPECT_FALSE(s.iconic);
    }
}

// The exit request is Exit: a valid form is saved and the program ends; an invalid
// one shows its message and the window stays, as for the user's Exit.
TEST_F(SingleInstance, TheExitRequestEndsAsExitDoes) {
    Start("", [](CMailCheckDlg& w) {
        fake::Dialog().controls[res::IDC_SERVER].text = "127.0.0.1";
        fake::Dialog().controls[res::IDC_MINUTES].text = "4";
        w.Dispatch(WM_COMMAND, res::IDC_HIDE_AND_CHECK, 0);
        EXPECT_EQ(Request(w, INSTANCE_EXIT), 1);
    });
    EXPECT_EQ(fake::Shown({"EndDialog"}), (std::vector<std::string>{"EndDialog(1)"}));
    const auto* saved = fake::Section(kStoreKey);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->at("CheckTime").data, (std::vector<BYTE>{4, 0, 0, 0}));

    SetUp();
    Start("", [](CMailCheckDlg& w) {
        fake::Dialog().controls[res::IDC_MINUTES].text = "0";
        Request(w, INSTANCE_EXIT);
        EXPECT_TRUE(fake::Dialog().ended.empty()) << "an invalid form keeps the program";
        EXPECT_EQ(fake::MessageBoxes().shown.size(), 1u);
        w.EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(
        fake::Shown({"WriteProfileString", "WriteProfileInt", "WriteProfileBinary"}).empty());
}

TEST_F(SingleInstance, OtherRequestsChangeNothing) {
    Start("", [](CMailCheckDlg& w) {
        fake::Events().clear();
        for (const WPARAM request : {WPARAM{0}, WPARAM{3}, WPARAM{0x10002}})
            EXPECT_EQ(Request(w, request), 0);
        EXPECT_TRUE(fake::Events().empty());
        w.EndDialog(IDCANCEL);
    });
}

} // namespace
