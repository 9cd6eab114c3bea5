// The application's start-up and the main window's routing and handlers, on the
// recording fakes: the whole program from InitInstance to its end, with the real
// settings store, check cycle, tray icon and POP3 client above the fakes.
#include "app/AboutDlg.h"
#include "app/CheckCycle.h"
#include "app/MailCheckApp.h"
#include "app/MailCheckDlg.h"
#include "res/Resource.h"
#include "tests/app/MailCheckDlgTestAccess.h"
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

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace afx;
using app::CAboutDlg;
using app::CMailCheckApp;
using app::CMailCheckDlg;

namespace {

using Dlg = app::MailCheckDlgTestAccess;

using fake::Events;

// The event log shows handles as decimal numbers, so expected lines are built with this text. It
// is computed once, before any test runs, and therefore relies on the fake giving the same handle
// after every reset.
const std::string kAppIcon =
    std::to_string(reinterpret_cast<std::uintptr_t>(fake::IconHandle(res::IDI_APP)));
// The tests seed and read the store under this key. It has to equal the path the program builds
// from its registry key, its name and the section, or seeded values would not be found.
constexpr const char* kStoreKey = "Halvenox\\Mobrik\\Account";

// How the calls of these names read, in order.
std::vector<std::string> Only(std::initializer_list<std::string_view> calls) {
    return fake::Shown(calls);
}

// Every test gets a fresh application object and clean fakes, then passes Run a function that
// plays the user. What the window shows or holds has to be read inside that function, because the
// window object is gone when Run returns; the event log and the store can be read afterwards.
class MainWindow : public ::testing::Test {
protected:
    // Tests with a table of cases call this again for each case. It resets the fakes and the
    // controls, but not the fixture's own members such as m_aboutBoxes.
    void SetUp() override {
        fake::ResetAll();
        fake::CreateControls(res::IDD_MAIN);
    }

    // Starts the program as the platform would: the application object's start-up
    // runs the main window modally, and while it runs, user acts on it. The About
    // box, when it opens, closes at once with m_aboutAnswer.
    void Run(const std::function<void(CMailCheckDlg&)>& user) {
        // The fake dialog calls this hook in place of a modal loop, once for the main window and
        // again, nested, for an About box opened from it.
        fake::Dialog().whileModal = [this, user](CDialog& dialog) {
            // The About box has to be sorted out first: the cast further down takes any other
            // dialog for the main window.
            if (dynamic_cast<CAboutDlg*>(&dialog)) {
                ++m_aboutBoxes;
                dialog.EndDialog(static_cast<int>(m_aboutAnswer));
                return;
            }
            if (user)
                user(static_cast<CMailCheckDlg&>(dialog));
        };
        // The user's actions are over when this returns, so variables they set by reference can be
        // checked right after Run.
        m_result = m_app.InitInstance();
    }

    // What the user types into a control.
    static void Type(int nID, const std::string& text) { fake::Dialog().controls[nID].text = text; }
    // Gives what the control displays, which may differ from the window's member until the two are
    // next exchanged.
    static std::string Shown(int nID) { return fake::Dialog().controls[nID].text; }

    // Goes straight into the window's dispatch and returns its result, so a message has been
    // handled by the time the next line runs.
    static LRESULT Send(CMailCheckDlg& window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return window.Dispatch(message, wParam, lParam);
    }
    // The high word 0 is the notification code of a click, so one call stands for a button, a menu
    // item or a key that gives the command.
    static void Choose(CMailCheckDlg& window, UINT command) {
        Send(window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0));
    }

    // Gathers the three kinds of store write since the log was last cleared; an empty result means
    // that nothing was saved.
    static std::vector<std::string> StoreWrites() {
        return fake::Shown({"WriteProfileString", "WriteProfileInt", "WriteProfileBinary"});
    }

    CMailCheckApp m_app;
    // Starts as TRUE so that the expected FALSE can only come from InitInstance.
    BOOL m_result = TRUE;
    UINT m_aboutAnswer = afx::IDOK;
    int m_aboutBoxes = 0;
};

TEST_F(MainWindow, StartUpRunsTheMainWindowModallyAndReturnsFalse) {
    // Both pointers start as null and are filled during the run; a run that did not reach the
    // user's function would fail the checks below.
    CWnd* mainDuringRun = nullptr;
    const char* registryKey = nullptr;
    Run([&](CMailCheckDlg& window) {
        mainDuringRun = m_app.m_pMainWnd;
        registryKey = m_app.m_pszRegistryKey;
        EXPECT_EQ(&window, mainDuringRun);
        Choose(window, afx::IDCANCEL);
    });
    // FALSE is the MFC convention for a dialog program: the dialog's own run was the whole
    // program, and no message loop follows.
    EXPECT_EQ(FALSE, m_result);
    // Fatal on purpose: the string comparison below means something only with a real pointer.
    ASSERT_NE(nullptr, registryKey);
    EXPECT_STREQ("Halvenox", registryKey);
    EXPECT_NE(nullptr, mainDuringRun);
    EXPECT_EQ(nullptr, m_app.m_pMainWnd) << "the window object is gone once the run has ended";
    EXPECT_EQ((std::vector<std::string>{"DoModal(102)"}), fake::Shown({"DoModal"}));
}

TEST_F(MainWindow, InitialisationAddsAboutThenIconsThenLoadsThenShowsThenAddsTheTrayIcon) {
    // Texts are stored with their closing zero byte and numbers as four bytes, lowest first, so
    // the entry below it is 7 minutes. None of the three seeded values equals its default, which
    // makes the loaded record distinguishable from the defaults.
    fake::Store(kStoreKey, "Url", {ProfileValue::Type::Text, {'m', 'x', '.', 'o', 'r', 'g', 0}});
    fake::Store(kStoreKey, "CheckTime", {ProfileValue::Type::Number, {7, 0, 0, 0}});
    fake::Store(kStoreKey, "PlaySound", {ProfileValue::Type::Number, {0, 0, 0, 0}});
    Run([](CMailCheckDlg& window) { Choose(window, afx::IDCANCEL); });

    // The order of the steps, by their traces: the base puts the defaults into the
    // form, then the system menu, both icons, the loaded record into the form, and
    // the tray icon last.
    const std::vector<std::string> order = fake::ShownIf([](const fake::Event& event) {
        // Keeps one trace for each step of interest. SetDlgItemText is narrowed to the server
        // field because that field alone tells the defaults' exchange from the loaded record's.
        return event.Is("GetSystemMenu") || event.Is("AppendMenu") ||
               event.Is("SendMessage", {WM_SETICON}) ||
               event.Is("SetDlgItemText", {res::IDC_SERVER}) ||
               event.Is("Shell_NotifyIcon", {NIM_ADD});
    });
    // WM_SETICON is 128, with 1 for the large icon and 0 for the small one. The tray icon's
    // flags=7 is message 1 + icon 2 + tip 4. The server field appears twice, first with the
    // default and then with the stored mx.org, which shows that loading comes after the first
    // exchange.
    const std::vector<std::string> expected = {
        "SetDlgItemText(1003, pop.example.com)", // the base's exchange of the defaults
        "GetSystemMenu(0)",
        "AppendMenu(2048, 0, )",
        "AppendMenu(0, 16, &About Mobrik...)",
        "SendMessage(128, 1, " + kAppIcon + ")",
        "SendMessage(128, 0, " + kAppIcon + ")",
        "SetDlgItemText(1003, mx.org)", // UpdateData(FALSE) after LoadSettings
        "Shell_NotifyIcon(NIM_ADD, flags=7, icon=129)",
    };
    // Whole lists are compared, so a step that is missing, repeated or out of place fails the
    // test.
    EXPECT_EQ(expected, order);

    afx::NOTIFYICONDATA added{};
    ASSERT_TRUE(fake::Shell().Last(afx::NIM_ADD, &added));
    EXPECT_EQ(res::IDR_TRAY_MENU, added.uID);
    EXPECT_EQ(res::WM_TRAY_NOTIFY, added.uCallbackMessage);
    EXPECT_STREQ("Mobrik? - Checking  Emails", added.szTip);
    EXPECT_EQ(1, fake::Shell().Count(afx::NIM_ADD));

    // Stops the test here if the count is wrong, since the next two lines index into the list.
    ASSERT_EQ(2u, fake::SystemMenu().items.size());
    EXPECT_EQ(afx::MF_SEPARATOR, fake::SystemMenu().items[0].flags);
    EXPECT_EQ(res::IDM_ABOUTBOX, fake::SystemMenu().items[1].id);
    // No check runs before Hide and Check.
    EXPECT_FALSE(fake::Happened("SetTimer"));
}

TEST_F(MainWindow, FormShowsStoredValuesAndDefaultsForTheRest) {
    fake::Store(kStoreKey, "Username", {ProfileValue::Type::Text, {'a', 'n', 'n', 'a', 0}});
    // The bytes 0x10, 0x0E read lowest first give 0x0E10 = 3600, the upper end of the permitted
    // 1..3600 minutes.
    fake::Store(kStoreKey, "CheckTime", {ProfileValue::Type::Number, {0x10, 0x0E, 0, 0}}); // 3600
    std::vector<std::string> shown;
    // 99 is no check state, so a value that was never read cannot pass for one.
    UINT sound = 99;
    Run([&](CMailCheckDlg& window) {
        shown = {Shown(res::IDC_SERVER), Shown(res::IDC_USER), Shown(res::IDC_PASSWORD),
                 Shown(res::IDC_MINUTES)};
        sound = fake::Dialog().controls[res::IDC_PLAY_SOUND].check;
        Choose(window, afx::IDCANCEL);
    });
    EXPECT_EQ((std::vector<std::string>{"pop.example.com", "anna", "", "3600"}), shown);
    // PlaySound was not stored, so its default of 1 has to come out as a ticked box.
    EXPECT_EQ(afx::BST_CHECKED, sound);
}

TEST_F(MainWindow, WithoutASystemMenuNothingIsAppendedAndTheRestGoesOn) {
    // Has to be set after SetUp, which resets the fakes, and before Run, which builds the window.
    fake::SystemMenu().missing = true;
    Run([](CMailCheckDlg& window) { Choose(window, afx::IDCANCEL); });
    EXPECT_FALSE(fake::Happened("AppendMenu"));
    // Two, for the large and the small icon: the steps after the system menu still take place.
    EXPECT_EQ(2u, fake::ShownIf([](const fake::Event& event) {
                      return event.Is("SendMessage", {WM_SETICON});
                  }).size());
    EXPECT_EQ(1, fake::Shell().Count(afx::NIM_ADD));
}

TEST_F(MainWindow, EscapeEndsAtOnceWithoutSavingAndTheTrayIconGoes) {
    Run([](CMailCheckDlg& window) {
        Type(res::IDC_SERVER, "edited.example.com");
        Type(res::IDC_PASSWORD, "typed");
        // Drops the traces of start-up, so what is checked below was caused by Escape and the end
        // of the run.
        Events().clear();
        Choose(window, afx::IDCANCEL);
    });
    EXPECT_EQ((std::vector<std::string>{"EndDialog(2)"}), fake::Shown({"EndDialog"}));
    // The message after << is evaluated only when the check fails, and then the list has a first
    // element; front() is not reached on an empty list.
    EXPECT_TRUE(StoreWrites().empty()) << StoreWrites().front();
    EXPECT_EQ(1, fake::Shell().Count(afx::NIM_DELETE)) << "the tray icon is removed at the end";
}

TEST_F(MainWindow, ExitSavesTheFiveValuesAndEnds) {
    Run([](CMailCheckDlg& window) {
        Type(res::IDC_SERVER, "127.0.0.1");
        Type(res::IDC_USER, "mobrik");
        Type(res::IDC_MINUTES, "1");
        // The default is on, so the 0 found in the store below must have come from the form.
        fake::Dialog().controls[res::IDC_PLAY_SOUND].check = afx::BST_UNCHECKED;
        Events().clear();
        Choose(window, afx::IDOK);
    });
    // 1 is IDOK, where Escape ends the dialog with 2, IDCANCEL.
    EXPECT_EQ((std::vector<std::string>{"EndDialog(1)"}), fake::Shown({"EndDialog"}));
    const auto* saved = fake::Section(kStoreKey);
    ASSERT_NE(nullptr, saved);
    // Looks for presence only; the values of the two numbers follow. SaveRecord also writes
    // ShowSenders, which this list leaves out.
    for (const char* entry : {"Url", "Username", "Password", "CheckTime", "PlaySound"})
        EXPECT_EQ(1u, saved->count(entry)) << entry;
    // The typed text "1" arrives as a four-byte number, lowest byte first; 1 is also the shortest
    // permitted period.
    EXPECT_EQ((std::vector<BYTE>{1, 0, 0, 0}), saved->at("CheckTime").data);
    EXPECT_EQ((std::vector<BYTE>{0, 0, 0, 0}), saved->at("PlaySound").data);
}

// The three requests that mean "close" all hide through Hide and Check, which
// arms the check timer with the form's period; none ends the program.
TEST_F(MainWindow, CloseRequestsHideThroughHideAndCheck) {
    struct Case {
        const char* name;
        std::function<void(CMailCheckDlg&)> request;
    };
    // Three different ways in with one expected outcome. The third relies on the window being
    // visible when the command arrives, since Show/Hide would otherwise show it.
    const std::vector<Case> cases = {
        {"WM_CLOSE (close box, Alt+F4, the system menu's Close)",
         [](CMailCheckDlg& w) { Send(w, WM_CLOSE); }},
        {"Hide and Check button or Enter",
         [](CMailCheckDlg& w) { Choose(w, res::IDC_HIDE_AND_CHECK); }},
        {"Show/Hide on a visible window", [](CMailCheckDlg& w) { Choose(w, res::ID_SHOW_HIDE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the log and the timers of the case before, so the single EndDialog expected below
        // belongs to this case.
        SetUp();
        // Starts with the value that would fail, so the request itself has to make it false.
        bool visibleAfter = true;
        std::optional<UINT> period;
        Run([&](CMailCheckDlg& window) {
            Type(res::IDC_MINUTES, "2");
            c.request(window);
            visibleAfter = window.IsWindowVisible();
            // Read before the closing Escape, while the window and its timer still exist.
            period = fake::TimerPeriod(window, app::CHECK_TIMER);
            Choose(window, afx::IDCANCEL);
        });
        EXPECT_FALSE(visibleAfter);
        // The timer counts in milliseconds: the typed 2 minutes are 2 * 60000 = 120000. The
        // default of 5 would give 300000, so the period must come from the form.
        EXPECT_EQ(std::optional<UINT>(2u * 60000u), period);
        EXPECT_EQ((std::vector<std::string>{"EndDialog(2)"}), fake::Shown({"EndDialog"}))
            << "only the final Escape ends the run";
        // Hiding takes the form's values into use but does not store them, and Escape saves
        // nothing either.
        EXPECT_TRUE(StoreWrites().empty());
    }
}

TEST_F(MainWindow, CloseWithAnInvalidFormKeepsTheWindowAndArmsNothing) {
    bool visibleAfter = false;
    Run([&](CMailCheckDlg& window) {
        // 0 lies just below the permitted 1..3600, so validation has to stop Hide and Check before
        // it arms the timer or hides the window.
        Type(res::IDC_MINUTES, "0");
        Events().clear();
        Send(window, WM_CLOSE);
        visibleAfter = window.IsWindowVisible();
        Choose(window, afx::IDCANCEL);
    });
    EXPECT_TRUE(visibleAfter);
    EXPECT_FALSE(fake::Happened("SetTimer"));
    EXPECT_FALSE(fake::Happened("ShowWindow", {SW_HIDE}));
    // Exactly one message also shows that the closing Escape did not validate the form a second
    // time.
    EXPECT_EQ(1u, fake::MessageBoxes().shown.size()) << "the range message";
}

TEST_F(MainWindow, ShowHideShowsAHiddenWindowWithoutTouchingTheCheckTimer) {
    std::vector<std::string> afterShow;
    bool visible = false;
    std::optional<UINT> period;
    Run([&](CMailCheckDlg& window) {
        Type(res::IDC_MINUTES, "3");
        Choose(window, res::IDC_HIDE_AND_CHECK);
        // Typed while the window is already hidden. If showing went through Hide and Check, the
        // timer would change to 9 minutes; if it refilled the form, a SetDlgItemText would appear.
        Type(res::IDC_MINUTES, "9"); // an edit made before the window was hidden
        Events().clear();
        Choose(window, res::ID_SHOW_HIDE);
        // Collected before Escape, whose own clean-up could add further calls to the log.
        afterShow = Only({"ShowWindow", "SetTimer", "KillTimer", "SetDlgItemText"});
        visible = window.IsWindowVisible();
        period = fake::TimerPeriod(window, app::CHECK_TIMER);
        Choose(window, afx::IDCANCEL);
    });
    // 5 is SW_SHOW, and it is the single call among the four kinds watched: no timer was set or
    // killed, and no field was rewritten.
    EXPECT_EQ((std::vector<std::string>{"ShowWindow(5)"}), afterShow);
    EXPECT_TRUE(visible);
    // Still the 3 * 60000 = 180000 ms armed by Hide and Check, not the 9 minutes in the field.
    EXPECT_EQ(std::optional<UINT>(3u * 60000u), period);
}

TEST_F(MainWindow, ShowHideTogglesThroughTheTrayIconsDoubleClick) {
    std::vector<bool> visible;
    Run([&](CMailCheckDlg& window) {
        for (int i = 0; i < 3; ++i) {
            // A tray notification carries the icon's id in wParam and the mouse message in lParam.
            Send(window, res::WM_TRAY_NOTIFY, res::IDR_TRAY_MENU, WM_LBUTTONDBLCLK);
            visible.push_back(window.IsWindowVisible() != FALSE);
        }
        Choose(window, afx::IDCANCEL);
    });
    // The window starts visible, so three double-clicks hide, show and hide it; the third shows
    // that the toggle works again after a full round.
    EXPECT_EQ((std::vector<bool>{false, true, false}), visible);
}

TEST_F(MainWindow, WithoutATrayHostHideAndCheckMinimizesInsteadOfHiding) {
    // Set between SetUp and Run, so the window finds no tray host from its first step on.
    fake::TrayHost().present = false;
    bool visible = false;
    bool iconic = false;
    std::optional<UINT> period;
    Run([&](CMailCheckDlg& window) {
        Choose(window, res::IDC_HIDE_AND_CHECK);
        visible = window.IsWindowVisible();
        iconic = window.IsIconic();
        period = fake::TimerPeriod(window, app::CHECK_TIMER);
        Choose(window, afx::IDCANCEL);
    });
    // A minimized window still counts as visible, so both checks are needed to tell minimizing
    // from hiding and from doing nothing.
    EXPECT_TRUE(visible) << "a hidden window without a tray icon could never come back";
    EXPECT_TRUE(iconic);
    EXPECT_FALSE(fake::Happened("ShowWindow", {SW_HIDE}));
    // Nothing was typed or stored, so the default of 5 minutes applies: 300000 ms.
    EXPECT_EQ(std::optional<UINT>(5u * 60000u), period) << "the checks run as usual";
}

TEST_F(MainWindow, TheAboutItemOpensTheAboutBoxOtherSystemCommandsGetTheDefault) {
    struct Case {
        WPARAM command;
        int aboutBoxes;
    };
    // The second row, 16 | 15 = 31, must still open the box: clearing the low four bits gives 16
    // again. The last row, 0x0020 = 32, stays 32 after the same step and so is a different
    // command.
    const std::vector<Case> cases = {
        {res::IDM_ABOUTBOX, 1},
        {res::IDM_ABOUTBOX | 0x000F, 1}, // the low four bits are the platform's
        {afx::SC_MINIMIZE, 0},
        {afx::SC_CLOSE, 0},
        {0x0020, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        SetUp();
        // SetUp leaves the fixture's members alone, so the count would otherwise carry over from
        // the case before.
        m_aboutBoxes = 0;
        m_aboutAnswer = afx::IDCANCEL;
        bool visibleAfter = false;
        Run([&](CMailCheckDlg& window) {
            Events().clear();
            // The lParam is a recognisable value, so the check below can show that it reached the
            // default handling unchanged.
            Send(window, WM_SYSCOMMAND, c.command, 0x00400030);
            visibleAfter = window.IsWindowVisible();
            Choose(window, afx::IDCANCEL);
        });
        EXPECT_EQ(c.aboutBoxes, m_aboutBoxes);
        // Either the About box opened or the default handling ran, but not both and not neither.
        EXPECT_EQ(c.aboutBoxes == 0,
                  fake::Happened("DefWindowProc",
                                 {WM_SYSCOMMAND, static_cast<long long>(c.command), 0x00400030}))
            << "the default handling of system command " << c.command;
        EXPECT_TRUE(visibleAfter) << "the About box leaves the main window as it was";
    }
}

// Minimized, the window's picture is its icon centred on the client area, with
// signed arithmetic that truncates toward zero.
TEST_F(MainWindow, PaintingAMinimizedWindowCentresItsIcon) {
    struct Case {
        afx::RECT client;
        int iconWidth, iconHeight;
        int x, y;
    };
    // The expected positions follow (size - icon + 1) / 2. For 372x402 with a 32x32 icon that is
    // 341 / 2 = 170 and 371 / 2 = 185. For 10x3 with a 16x16 icon it is -5 / 2 = -2, where
    // rounding down would give -3, and -12 / 2 = -6.
    const std::vector<Case> cases = {
        {{0, 0, 372, 402}, 32, 32, 170, 185}, {{0, 0, 33, 34}, 32, 32, 1, 1},
        {{10, 20, 50, 52}, 16, 16, 12, 8}, // the rectangle's size counts, not its corner
        {{0, 0, 0, 0}, 32, 32, -15, -15},  // floor division would give -16
        {{0, 0, 10, 3}, 16, 16, -2, -6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.client.right - c.client.left) + "x" +
                     std::to_string(c.client.bottom - c.client.top));
        SetUp();
        // The fake's sizes must be in place before Run, as the window asks for them while it
        // paints.
        fake::Paint().client = c.client;
        fake::Paint().iconWidth = c.iconWidth;
        fake::Paint().iconHeight = c.iconHeight;
        long long painted = 0;
        Run([&painted](CMailCheckDlg& window) {
            // Painting its own icon is what the window does when it is minimized, so this has to
            // come before WM_PAINT.
            window.ShowWindow(SW_MINIMIZE);
            Events().clear();
            // The handle is noted while the window exists, in the number form that the event log
            // compares with.
            painted = static_cast<long long>(reinterpret_cast<std::uintptr_t>(window.m_hWnd));
            Send(window, WM_PAINT);
            Choose(window, afx::IDCANCEL);
        });
        // The order matters: the background (39 is WM_ICONERASEBKGND) is erased before the icon is
        // drawn, or the erasing would cover it, and both happen between BeginPaint and EndPaint.
        EXPECT_EQ((std::vector<std::string>{"BeginPaint", "SendMessage(39, 220, 0)",
                                            "DrawIcon(" + std::to_string(c.x) + ", " +
                                                std::to_string(c.y) + ", " + kAppIcon + ")",
                                            "EndPaint"}),
                  fake::ShownIf([](const fake::Event& event) {
                      return event.Is("BeginPaint") ||
                             event.Is("SendMessage", {WM_ICONERASEBKGND}) || event.Is("DrawIcon") ||
                             event.Is("EndPaint");
                  }));
        EXPECT_TRUE(fake::Happened("BeginPaint", {painted}) &&
                    fake::Happened("EndPaint", {painted}))
            << "the paint request of the window itself, begun and ended";
    }
}

TEST_F(MainWindow, PaintingAWindowThatIsNotMinimizedIsTheDefault) {
    Run([](CMailCheckDlg& window) {
        Events().clear();
        Send(window, WM_PAINT);
        Choose(window, afx::IDCANCEL);
    });
    // The window must not begin a paint of its own here; the next line shows that WM_PAINT went on
    // to the default handling instead.
    EXPECT_FALSE(fake::Happened("BeginPaint"));
    EXPECT_TRUE(fake::Happened("DefWindowProc", {WM_PAINT, 0, 0}));
}

TEST_F(MainWindow, TheDragImageIsTheApplicationIcon) {
    LRESULT dragIcon = 0;
    Run([&](CMailCheckDlg& window) {
        dragIcon = Send(window, WM_QUERYDRAGICON);
        Choose(window, afx::IDCANCEL);
    });
    // The icon's handle itself is the message's result; the 0 it starts from would mean that no
    // icon was given.
    EXPECT_EQ(reinterpret_cast<LRESULT>(fake::IconHandle(res::IDI_APP)), dragIcon);
}

// The window hands tray notifications to its tray icon as they come and returns
// what the tray icon returns.
TEST_F(MainWindow, TrayNotificationsReachTheTrayIconUnchanged) {
    struct Case {
        WPARAM id;
        LPARAM mouse;
        LRESULT result;
        int popups;    // tray menus opened
        bool showHide; // the Show/Hide command arrived
    };
    // The second and third rows both return 1, but only the double-click brings Show/Hide. The
    // last row repeats the right click of the first with a foreign id, and so must open no menu
    // and return 0.
    const std::vector<Case> cases = {
        {res::IDR_TRAY_MENU, WM_RBUTTONUP, 1, 1, false},
        {res::IDR_TRAY_MENU, WM_LBUTTONDBLCLK, 1, 0, true},
        {res::IDR_TRAY_MENU, WM_MOUSEMOVE, 1, 0, false},
        {res::IDR_TRAY_MENU + 1, WM_RBUTTONUP, 0, 0, false}, // another icon's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + ", " + std::to_string(c.mouse));
        SetUp();
        // -7 is a result that no row expects, so a notification that was never sent cannot pass.
        LRESULT result = -7;
        bool hidden = false;
        Run([&](CMailCheckDlg& window) {
            result = Send(window, res::WM_TRAY_NOTIFY, c.id, c.mouse);
            hidden = !window.IsWindowVisible();
            Choose(window, afx::IDCANCEL);
        });
        EXPECT_EQ(c.result, result);
        // Read after the run, but counted for this case alone because SetUp has reset the menu
        // fake.
        EXPECT_EQ(static_cast<std::size_t>(c.popups), fake::Menu().tracked.size());
        EXPECT_EQ(c.showHide, hidden) << "Show/Hide on the visible window hides it";
    }
}

TEST_F(MainWindow, TheTrayMenusExitSavesAndEndsWhileTheWindowIsHidden) {
    Run([](CMailCheckDlg& window) {
        Choose(window, res::IDC_HIDE_AND_CHECK);
        // Inside the lambda a failing ASSERT leaves just the lambda; the checks after Run are
        // still carried out.
        ASSERT_FALSE(window.IsWindowVisible());
        // Answers for the user, so it must be set before the right click that opens the menu.
        fake::Menu().chosenCommand = afx::IDOK;
        Send(window, res::WM_TRAY_NOTIFY, res::IDR_TRAY_MENU, WM_RBUTTONUP);
    });
    // No Escape is sent in this test: the menu's Exit has to end the run by itself, with IDOK.
    EXPECT_EQ((std::vector<std::string>{"EndDialog(1)"}), fake::Shown({"EndDialog"}));
    EXPECT_FALSE(StoreWrites().empty());
}

TEST_F(MainWindow, OtherCommandsAndHelpChangeNothing) {
    bool visible = false;
    Run([&](CMailCheckDlg& window) {
        Events().clear();
        Choose(window, res::ID_HELP);
        // A control's notice other than a click is not its command.
        Send(window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(res::IDC_HIDE_AND_CHECK), 0x0300), 0);
        Send(window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(afx::IDOK), 0x0300), 0);
        visible = window.IsWindowVisible();
        // Checked inside the run, because the closing Escape below adds an EndDialog of its own.
        EXPECT_FALSE(fake::Happened("EndDialog"));
        EXPECT_FALSE(fake::Happened("SetTimer"));
        Choose(window, afx::IDCANCEL);
    });
    EXPECT_TRUE(visible);
    // IDOK would have saved, so an empty list confirms that its notice was not taken for Exit.
    EXPECT_TRUE(StoreWrites().empty());
}

// A stored password that does not open for now (its keyring locked at the start)
// loads as an empty field and is kept: Exit leaves it as stored unless the user
// typed one, and Hide and Check opens it again, now asking the user to unlock.
// One that does not open for good (a damaged block) is the empty password.
TEST_F(MainWindow, APasswordThatDoesNotOpenForNowIsKeptAndOpenedAgainByHideAndCheck) {
    const std::string kStored = "s3cret";
    // One way for the user to act on a password that failed to open at the start. In saved, no
    // value means the stored block must be unchanged, while an empty string means the password was
    // replaced by an empty one.
    struct Case {
        const char* name;
        bool damaged;                             // the block, not the keyring, is at fault
        std::function<void(CMailCheckDlg&)> user; // with the keyring locked
        std::optional<std::string> saved;         // what "Password" opens to; none: kept
        std::vector<std::string> opened;          // the tries to open it, in order
    };
    const auto hideAndCheck = [](CMailCheckDlg& window) {
        Choose(window, res::IDC_HIDE_AND_CHECK);
        // Called within the run and before its final Exit, so any ended dialog seen here would be
        // the work of Hide and Check.
        EXPECT_FALSE(fake::Dialog().ended.size()) << "Hide and Check ends nothing";
    };
    for (const Case& c : {
             Case{"Exit keeps it",
                  false,
                  [](CMailCheckDlg&) {},
                  std::nullopt,
                  {"Unprotect failed for now"}},
             Case{"Exit saves a password the user typed",
                  false,
                  [](CMailCheckDlg&) { Type(res::IDC_PASSWORD, "typed"); },
                  "typed",
                  {"Unprotect failed for now"}},
             Case{"Hide and Check opens it once the user unlocks",
                  false,
                  [&](CMailCheckDlg& window) {
                      // Changed only now, after the start has already failed to open the block, so
                      // the second try is the one that succeeds.
                      fake::Protection().unprotectFailsForNow = false; // the user unlocks
                      hideAndCheck(window);
                      EXPECT_EQ(Dlg::Password(window), kStored.c_str()) << "handed to the check";
                      EXPECT_EQ(Shown(res::IDC_PASSWORD), kStored) << "and in the form";
                      EXPECT_EQ(Shown(res::IDC_PASSWORD_NOTE), "") << "nothing held back now";
                  },
                  kStored,
                  {"Unprotect failed for now", "Unprotect asking"}},
             Case{"Hide and Check with the unlock refused keeps it",
                  false,
                  [&](CMailCheckDlg& window) {
                      // The keyring stays locked, so the password is still pending when Exit
                      // follows, and saving has to leave the stored block alone.
                      hideAndCheck(window);
                      EXPECT_EQ(Dlg::Password(window), "");
                  },
                  std::nullopt,
                  {"Unprotect failed for now", "Unprotect asking failed for now"}},
             Case{"a damaged block is the empty password, asked for once",
                  true,
                  [&](CMailCheckDlg& window) { hideAndCheck(window); },
                  "",
                  {"Unprotect failed"}},
         }) {
        SCOPED_TRACE(c.name);
        // The resets come before Protect is called, so the block is made with a working fake
        // whatever the previous case had set.
        fake::ResetProtect();
        fake::ResetApp();
        fake::ResetDialog();
        fake::CreateControls(res::IDD_MAIN);
        // A real block made under the entry name that the program uses. For the damaged case its
        // first byte is inverted, which makes opening fail for good rather than for now.
        std::vector<afx::BYTE> block = *afx::Protect({kStored.begin(), kStored.end()}, "Password");
        if (c.damaged)
            block[0] ^= 0xFF;
        fake::Store(kStoreKey, "Password", {ProfileValue::Type::Binary, block});
        // The two faults exclude each other: a damaged block is tried with the keyring open, an
        // intact one with it locked.
        fake::Protection().unprotectFailsForNow = !c.damaged;
        // Drops what the preparation logged, so the Unprotect list below holds the program's own
        // tries.
        Events().clear();

        Run([&](CMailCheckDlg& window) {
            EXPECT_EQ(Shown(res::IDC_PASSWORD), "");
            // The field is empty; the note under it says why, unless nothing is stored.
            EXPECT_EQ(Shown(res::IDC_PASSWORD_NOTE),
                      c.damaged ? ""
                                : "A password is stored, but the keyring is locked. Hide and "
                                  "Check unlocks it.");
            c.user(window);
            // Every case ends through Exit, not Escape, because what saving does to the stored
            // password is the point of the test.
            Choose(window, afx::IDOK);
        });
        // Compared before this test opens the block itself further down, which could add an entry
        // to the log. The damaged block appears once: its failure is not pending, so Hide and
        // Check does not try it again.
        EXPECT_EQ(fake::Shown({"Unprotect"}), c.opened);
        // Puts the fake back to working order, or the check's own Unprotect below would fail as
        // the program's did.
        fake::Protection() = fake::ProtectState{};
        ASSERT_NE(fake::Section(kStoreKey), nullptr);
        const auto found = fake::Section(kStoreKey)->find("Password");
        ASSERT_NE(found, fake::Section(kStoreKey)->end());
        const ProfileValue* stored = &found->second;
        ASSERT_EQ(stored->type, ProfileValue::Type::Binary);
        if (!c.saved) {
            EXPECT_EQ(stored->data, block) << "the stored password was replaced";
        } else if (c.saved->empty()) {
            // An empty password is stored as a binary value without data, so the entry exists but
            // holds no block to open.
            EXPECT_TRUE(stored->data.empty());
        } else {
            // A replaced password is compared by what it opens to, since its protected bytes are
            // not text that can be compared with the expected one.
            const auto opened = afx::Unprotect(stored->data, "Password");
            ASSERT_TRUE(opened);
            EXPECT_EQ(std::string(opened->begin(), opened->end()), *c.saved);
        }
    }
}

} // namespace
