// The Win32 backend's dialogs for real (under Wine): the settings form built in
// memory from its template, the keys of the dialog manager, the modal run and
// the message boxes.
#include "framework/App.h"
#include "framework/DataExchange.h"
#include "framework/Dialog.h"
#include "framework/MessageBox.h"
#include "framework/Resource.h"
#include "res/Resource.h"
#include "tests/dialog/TestDialog.h"

#include <gtest/gtest.h>

#include "framework/win32/Win32.h"

#include <commctrl.h>

#undef GetDlgItemText
#undef SetDlgItemText

#include <cctype>
#include <optional>
#include <set>
#include <string>
#include <vector>

using dialogtest::TestDialog;

// Found by argument-dependent lookup: ::RECT lives in the global namespace.
bool operator==(const ::RECT& a, const ::RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Googletest prints a failed comparison through this operator; without it a rectangle would show
// as raw bytes.
std::ostream& operator<<(std::ostream& out, const ::RECT& r) {
    return out << '(' << r.left << ',' << r.top << ")-(" << r.right << ',' << r.bottom << ')';
}

namespace {

constexpr int kHide = res::IDC_HIDE_AND_CHECK;

::HWND Item(const TestDialog& dialog, int nID) {
    return ::GetDlgItem(dialog.m_hWnd, nID);
}

std::string TextOf(::HWND hWnd) {
    // A longer text is cut to 511 characters, and a window without text gives an empty string.
    char text[512] = {};
    ::GetWindowTextA(hWnd, text, sizeof text);
    return text;
}

std::string ClassOf(::HWND hWnd) {
    char name[64] = {};
    ::GetClassNameA(hWnd, name, sizeof name);
    std::string lower = name;
    // Lower case lets the callers compare with plain literals. The cast to unsigned char is needed
    // because tolower is undefined for negative values other than EOF.
    for (char& ch : lower)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return lower;
}

// Where a child window lies in its dialog's client area.
::RECT PlaceOf(::HWND dialog, ::HWND child) {
    ::RECT rect{};
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<::POINT*>(&rect), 2);
    // Now in client coordinates: the null source window stands for the screen, and the count of
    // two moves both corners.
    return rect;
}

// Where the platform puts a template's rectangle: its position and its size
// each converted to pixels.
::RECT Pixels(const TestDialog& dialog, int x, int y, int cx, int cy) {
    // Position and size are converted apart, with the size passed as right and bottom. Converting
    // x + cx at once could differ by a pixel: at a base width of 6, rounded to the nearest, 1 and
    // 1 units give 2 + 2 = 4 pixels, while 2 units give 3.
    afx::RECT rect{x, y, cx, cy};
    EXPECT_TRUE(dialog.MapDialogRect(&rect));
    // After the conversion right and bottom still hold the width and the height, so the position
    // is added to make them edges.
    return ::RECT{rect.left, rect.top, rect.left + rect.right, rect.top + rect.bottom};
}

// A tick after 20 seconds, for a run whose awaited key or message never comes. The timer belongs
// to the window and goes with it.
void Watchdog(TestDialog& dialog) {
    ::SetTimer(dialog.m_hWnd, dialogtest::kWatchdogTimer, 20000, nullptr);
}

// Posted, not sent: only a message taken from the queue passes through the modal loop, where the
// dialog manager turns Enter, Escape and Tab into its own actions. A sent one would go straight to
// the control.
void Key(::HWND control, UINT vk) {
    ::PostMessageA(control, WM_KEYDOWN, vk, 1);
    ::PostMessageA(control, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u));
}

// Copied while the box is open, because its window is gone by the time the test looks at the
// values.
struct SeenBox {
    std::string caption;
    std::string text;
    HICON icon;
    int buttons; // visible push buttons
    ::HWND owner;
    // True in each noted box, as FindBox passes over those not yet visible.
    bool visible;
};

// The next message box that opens (a dialog of this thread that is none of the
// test's own), noted and answered with OK.
struct BoxWatch {
    // The test's own dialogs, which have the same window class as a message box and would
    // otherwise be taken for one.
    std::set<::HWND> known;
    // Points to a variable of the test, which must live until the box has been answered.
    std::optional<SeenBox>* seen = nullptr;
    ::UINT_PTR timer = 0;
};
// Global, since a timer procedure is handed no pointer of the caller's. So one watch can be active
// at a time, and a new one replaces the old.
BoxWatch watch;

// Sorts a box's children by class and style into the SeenBox behind lParam. If several statics
// have text, the last one is kept.
BOOL CALLBACK NoteChild(::HWND child, LPARAM lParam) {
    auto* box = reinterpret_cast<SeenBox*>(lParam);
    const std::string name = ClassOf(child);
    const LONG style = ::GetWindowLongA(child, GWL_STYLE);
    // The icon's static is picked out by its type before the text is looked for, so a caption on
    // it cannot pass for the message.
    if (name == "static" && (style & SS_TYPEMASK) == SS_ICON)
        box->icon = reinterpret_cast<HICON>(::SendMessageA(child, STM_GETICON, 0, 0));
    else if (name == "static" && !TextOf(child).empty())
        box->text = TextOf(child);
    else if (name == "button" && ::IsWindowVisible(child))
        ++box->buttons;
    // Goes on to the next child; FALSE would end the enumeration.
    return TRUE;
}

BOOL CALLBACK FindBox(::HWND hWnd, LPARAM /*lParam*/) {
    // "#32770" is the system's class for dialogs, message boxes included. A box that is not
    // visible yet is left for a later tick, when its controls are complete.
    if (watch.known.count(hWnd) || ClassOf(hWnd) != "#32770" || !::IsWindowVisible(hWnd))
        return TRUE;
    // The order matters: the box is noted first, so the result is there when the blocked call
    // returns; then the timer stops, so the box is answered once; then the click on OK is posted,
    // to be handled after this callback has returned.
    SeenBox box{TextOf(hWnd), "", nullptr, 0, ::GetWindow(hWnd, GW_OWNER), true};
    ::EnumChildWindows(hWnd, &NoteChild, reinterpret_cast<LPARAM>(&box));
    *watch.seen = box;
    ::KillTimer(nullptr, watch.timer);
    ::PostMessageA(hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return FALSE;
}

// Runs inside the call that opened the box: the box's own message loop dispatches this thread's
// timers. Only windows of this thread are searched.
void CALLBACK PollForBox(::HWND, UINT, ::UINT_PTR, DWORD) {
    ::EnumThreadWindows(::GetCurrentThreadId(), &FindBox, 0);
}

// Call it before the code that opens the box, as that code does not return until the box is
// answered. One call answers one box.
void AnswerNextBox(std::optional<SeenBox>& seen, std::set<::HWND> known) {
    watch.known = std::move(known);
    watch.seen = &seen;
    // For a timer without a window the system picks the id itself, and KillTimer later needs the
    // one returned here.
    watch.timer = ::SetTimer(nullptr, 0, 20, &PollForBox);
}

class Win32Dialog : public testing::Test {
protected:
    // The main window is often a dialog on the test's stack, so the pointer must not last into the
    // next test.
    void TearDown() override { afx::AfxGetApp()->m_pMainWnd = nullptr; }
};

TEST_F(Win32Dialog, SettingsFormIsBuiltFromItsTemplate) {
    const afx::DialogTemplate& form = *afx::FindDialogResource(res::IDD_MAIN);
    TestDialog dialog(res::IDD_MAIN);
    // The checks run inside the modal run, while the window exists; DoModal below returns only
    // after the EndDialog at their end.
    dialog.whileRunning = [&form](TestDialog& d) {
        const ::HWND window = d.m_hWnd;
        Watchdog(d);

        // Window attributes.
        EXPECT_EQ(TextOf(window), "Mobrik?");
        const DWORD style = static_cast<DWORD>(::GetWindowLongA(window, GWL_STYLE));
        const DWORD exStyle = static_cast<DWORD>(::GetWindowLongA(window, GWL_EXSTYLE));
        const DWORD frame = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE;
        // Compared with the whole mask because WS_CAPTION is two bits, and a test for non-zero
        // would pass with just one of the styles.
        EXPECT_EQ(style & frame, frame);
        EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0u) << "not resizable";
        EXPECT_TRUE(exStyle & WS_EX_TOPMOST) << "a system-modal template is created topmost";
        EXPECT_TRUE(exStyle & WS_EX_APPWINDOW);
        EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
        ::RECT client{};
        ::GetClientRect(window, &client);
        // A template's size is that of the client area, without the frame, so it is compared with
        // the client rectangle. From the origin, right and bottom are the width and the height.
        const ::RECT size = Pixels(d, 0, 0, form.cx, form.cy);
        EXPECT_EQ(client.right, size.right);
        EXPECT_EQ(client.bottom, size.bottom);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        ::GetMonitorInfoA(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
        ::RECT placed{};
        ::GetWindowRect(window, &placed);
        // The sum of two edges is twice the centre, which avoids halves. One pixel of slack covers
        // an odd remainder: 301 wide in a work area from 0 to 1920 lies at 809 to 1110, with a sum
        // of 1919.
        EXPECT_NEAR(placed.left + placed.right, monitor.rcWork.left + monitor.rcWork.right, 1)
            << "centred on the work area";
        EXPECT_NEAR(placed.top + placed.bottom, monitor.rcWork.top + monitor.rcWork.bottom, 1);

        // The controls, in template order, each where the template puts it.
        std::vector<::HWND> children;
        for (::HWND child = ::GetWindow(window, GW_CHILD); child;
             child = ::GetWindow(child, GW_HWNDNEXT))
            children.push_back(child);
        // Stops here on a mismatch, since the loop below pairs both lists by index.
        ASSERT_EQ(children.size(), form.controls.size());
        // Indexed by the value of control.kind, so the order must be that of ControlClass.
        const char* classes[] = {"button", "edit", "static", "msctls_updown32"};
        for (std::size_t i = 0; i < children.size(); ++i) {
            const afx::DialogControl& control = form.controls[i];
            const ::HWND child = children[i];
            SCOPED_TRACE(control.text);
            // A template stores an id in 16 bits. Cut to a WORD on both sides, an id of -1 in the
            // template equals the 65535 that the window may report.
            EXPECT_EQ(static_cast<WORD>(::GetDlgCtrlID(child)), static_cast<WORD>(control.id));
            EXPECT_EQ(ClassOf(child), classes[static_cast<int>(control.kind)]);
            // An edit's text is content, not a label, so it is not held to the template.
            if (control.kind != afx::ControlClass::Edit) {
                EXPECT_EQ(TextOf(child), control.text);
            }
            const DWORD childStyle = static_cast<DWORD>(::GetWindowLongA(child, GWL_STYLE));
            const DWORD childEx = static_cast<DWORD>(::GetWindowLongA(child, GWL_EXSTYLE));
            // Only the template's bits are required, as the system may add styles of its own.
            EXPECT_EQ(childStyle & control.style, control.style);
            EXPECT_EQ(childEx & control.exStyle, control.exStyle);
            // Shown as the template says (the sign-in's button waits for a provider).
            EXPECT_EQ(::IsWindowVisible(child) != FALSE,
                      (control.style & afx::style::kVisible) != 0);
            const ::RECT expected = Pixels(d, control.x, control.y, control.cx, control.cy);
            const ::RECT actual = PlaceOf(window, child);
            if (control.id == res::IDC_MINUTES) {
                // Its up-down control sits on its right edge, where it narrowed.
                const ::RECT upDown = PlaceOf(window, children[i + 1]);
                // The up-down is read from the next child, so the template must list it right
                // after its field. The field keeps its other three edges, and the two controls
                // together still fill the template's width, give or take two pixels.
                EXPECT_EQ(actual.left, expected.left);
                EXPECT_EQ(actual.top, expected.top);
                EXPECT_EQ(actual.bottom, expected.bottom);
                EXPECT_LT(actual.right, expected.right);
                EXPECT_LE(std::abs(upDown.left - actual.right), 2) << upDown << " " << actual;
                EXPECT_LE(std::abs(upDown.right - expected.right), 2) << upDown << " " << expected;
            } else if ((control.kind == afx::ControlClass::Static ||
                        control.kind == afx::ControlClass::Button) &&
                       control.text && *control.text) {
                // A text wider than its place in this system's font widens it
                // (dialog_win32_font_test).
                EXPECT_EQ(actual.left, expected.left);
                EXPECT_EQ(actual.top, expected.top);
                EXPECT_EQ(actual.bottom, expected.bottom);
                // Growth is allowed to the right only; a control narrower than its template fails.
                EXPECT_GE(actual.right, expected.right);
            } else if (control.id != res::IDC_MINUTES_SPIN) {
                // Controls without a label, such as the other edits, must match to the pixel. The
                // up-down is left out because it was checked along with its field.
                EXPECT_EQ(actual, expected);
            }
        }

        // Masking, digits-only typing, the default button, the up-down's range.
        EXPECT_NE(::SendMessageA(Item(d, res::IDC_PASSWORD), EM_GETPASSWORDCHAR, 0, 0), 0);
        EXPECT_EQ(::SendMessageA(Item(d, res::IDC_SERVER), EM_GETPASSWORDCHAR, 0, 0), 0);
        // The letter, the minus and the blank are refused, which leaves "42". The characters are
        // sent, so each is handled before the text is read.
        for (char ch : std::string("4a-2 x"))
            ::SendMessageA(Item(d, res::IDC_MINUTES), WM_CHAR, static_cast<WPARAM>(ch), 1);
        EXPECT_EQ(TextOf(Item(d, res::IDC_MINUTES)), "42");
        // The same kinds of characters all stay in the server field, so the filter is the minutes
        // field's own.
        for (char ch : std::string("a-2"))
            ::SendMessageA(Item(d, res::IDC_SERVER), WM_CHAR, static_cast<WPARAM>(ch), 1);
        EXPECT_EQ(TextOf(Item(d, res::IDC_SERVER)), "a-2");
        // The answer holds the default button's id in the low word and DC_HASDEFID in the high
        // word.
        const LRESULT defId = ::SendMessageA(window, DM_GETDEFID, 0, 0);
        EXPECT_EQ(HIWORD(defId), DC_HASDEFID);
        EXPECT_EQ(LOWORD(defId), kHide);
        // The exit button must be a plain push button, or two buttons would be drawn as the
        // default.
        EXPECT_EQ(::GetWindowLongA(Item(d, IDOK), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
        // The message fills both through the pointers. Neither start value is an expected one, so
        // an unanswered message fails the checks.
        int low = 0, high = 0;
        ::SendMessageA(Item(d, res::IDC_MINUTES_SPIN), UDM_GETRANGE32,
                       reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
        EXPECT_EQ(low, 1);
        EXPECT_EQ(high, 3600);

        // Tab order, from the minutes field, which has the focus, round again.
        EXPECT_EQ(d.GetFocusedDlgItem(), res::IDC_MINUTES);
        std::vector<int> order;
        ::HWND at = Item(d, res::IDC_MINUTES);
        // Ten steps for nine tab stops: the tenth entry is the first field again, which proves
        // that the order closes. GetNextDlgTabItem skips hidden and disabled controls, so the
        // sign-in button is not in the list.
        for (int i = 0; i < 10; ++i) {
            order.push_back(::GetDlgCtrlID(at));
            at = ::GetNextDlgTabItem(window, at, FALSE);
        }
        EXPECT_EQ(order,
                  (std::vector<int>{res::IDC_MINUTES, res::IDC_SERVER, res::IDC_USER,
                                    res::IDC_PASSWORD, res::IDC_OPEN_MAIL_WITH, kHide, IDOK,
                                    res::IDC_PLAY_SOUND, res::IDC_SHOW_SENDERS, res::IDC_MINUTES}));
        d.EndDialog(IDOK);
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(dialog.initBeforeShow) << "OnInitDialog runs before the window is shown";
    EXPECT_EQ(dialog.m_hWnd, nullptr) << "the window is destroyed";
}

TEST_F(Win32Dialog, UpDownStepsThroughOneTo3600WithTheUpArrowRaising) {
    TestDialog dialog(res::IDD_MAIN);
    dialog.whileRunning = [](TestDialog& d) {
        Watchdog(d);
        const ::HWND minutes = Item(d, res::IDC_MINUTES);
        // The keys go to the field, not to the up-down, which takes the arrow keys of the edit it
        // is attached to. They are sent, so the text can be read right after.
        const auto arrow = [minutes](UINT vk) {
            ::SendMessageA(minutes, WM_KEYDOWN, vk, 1);
            ::SendMessageA(minutes, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u));
        };
        ::SetWindowTextA(minutes, "5");
        arrow(VK_UP);
        EXPECT_EQ(TextOf(minutes), "6");
        arrow(VK_DOWN);
        arrow(VK_DOWN);
        // Two steps down from 6. The up-down starts from the text in the field, which is why
        // setting the text is enough to place it before each check.
        EXPECT_EQ(TextOf(minutes), "4");
        ::SetWindowTextA(minutes, "999");
        arrow(VK_UP);
        EXPECT_EQ(TextOf(minutes), "1000") << "without a thousands separator";
        ::SetWindowTextA(minutes, "3599");
        arrow(VK_UP);
        // The first press reaches 3600, and the second would give 3601 if the range did not hold
        // it.
        arrow(VK_UP);
        EXPECT_EQ(TextOf(minutes), "3600") << "held at the top";
        ::SetWindowTextA(minutes, "1");
        arrow(VK_DOWN);
        EXPECT_EQ(TextOf(minutes), "1") << "held at the bottom";
        d.EndDialog(IDOK);
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
}

TEST_F(Win32Dialog, KeysRouteAsTheDialogManagerDoes) {
    struct Case {
        const char* name;
        int focus;
        UINT key;
        std::intptr_t result;
        // The commands that the dialog must have received, in order; a key that caused two
        // commands would fail even with the right result.
        std::vector<afx::UINT> commands;
    };
    // Enter clicks the focused push button, or the default button when the focus is elsewhere. A
    // check box is no push button, so Enter on it goes to the default and leaves the box as it is.
    for (const Case& c :
         {Case{"EscapeIsCancel", res::IDC_SERVER, VK_ESCAPE, IDCANCEL, {IDCANCEL}},
          Case{"EnterInAFieldIsTheDefaultButton", res::IDC_PASSWORD, VK_RETURN, kHide, {1007}},
          Case{"EnterOnTheCheckBoxIsTheDefaultButton",
               res::IDC_PLAY_SOUND,
               VK_RETURN,
               kHide,
               {1007}},
          Case{"EnterOnTheFocusedExitButtonIsOk", IDOK, VK_RETURN, IDOK, {IDOK}},
          Case{"SpaceOnAButtonClicksIt", kHide, VK_SPACE, kHide, {1007}}}) {
        SCOPED_TRACE(c.name);
        TestDialog dialog(res::IDD_MAIN);
        // Lets the hide button end the run too, so that DoModal returns its id in the cases that
        // expect it.
        dialog.endingCommands = {kHide};
        dialog.whileRunning = [&c](TestDialog& d) {
            Watchdog(d);
            // The focus must be in place before the key is posted, as it decides which button
            // Enter means.
            ASSERT_TRUE(d.GotoDlgCtrl(c.focus));
            Key(Item(d, c.focus), c.key);
        };
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.Commands(), c.commands);
    }
}

TEST_F(Win32Dialog, ControlsShowHideAndEnableAndEditsTellEachChange) {
    TestDialog dialog(res::IDD_MAIN);
    dialog.whileRunning = [](TestDialog& d) {
        Watchdog(d);
        // The template creates this button hidden, which makes it fit to show both directions.
        // Each change is checked through the framework and with the system itself.
        EXPECT_FALSE(d.IsDlgItemVisible(res::IDC_SIGN_IN));
        EXPECT_TRUE(d.ShowDlgItem(res::IDC_SIGN_IN, TRUE));
        EXPECT_TRUE(::IsWindowVisible(Item(d, res::IDC_SIGN_IN)));
        EXPECT_TRUE(d.IsDlgItemVisible(res::IDC_SIGN_IN));
        EXPECT_TRUE(d.EnableDlgItem(res::IDC_SIGN_IN, FALSE));
        EXPECT_FALSE(d.IsDlgItemEnabled(res::IDC_SIGN_IN));
        EXPECT_FALSE(::IsWindowEnabled(Item(d, res::IDC_SIGN_IN)));
        EXPECT_TRUE(d.EnableDlgItem(res::IDC_SIGN_IN, TRUE));
        EXPECT_TRUE(d.IsDlgItemEnabled(res::IDC_SIGN_IN));
        EXPECT_FALSE(d.ShowDlgItem(4711, TRUE)) << "no such control";

        // Drops whatever was noted while the form was being set up.
        d.changedEdits.clear();
        for (char ch : std::string("ab"))
            ::SendMessageA(Item(d, res::IDC_SERVER), WM_CHAR, static_cast<WPARAM>(ch), 1);
        // Typing "ab" gives two notes, one for each character, while setting "jo" at once gives a
        // single one. So a change made by the program is told like one made by the user.
        d.SetDlgItemText(res::IDC_USER, "jo");
        EXPECT_EQ(d.changedEdits,
                  (std::vector<int>{res::IDC_SERVER, res::IDC_SERVER, res::IDC_USER}));
        d.EndDialog(IDOK);
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
}

TEST_F(Win32Dialog, HidingLeavesTheRunGoing) {
    TestDialog dialog(res::IDD_MAIN);
    dialog.whileRunning = [](TestDialog& d) {
        Watchdog(d);
        // ShowWindow returns whether the window was visible before, not whether the call
        // succeeded.
        EXPECT_NE(d.ShowWindow(SW_HIDE), FALSE) << "it was visible";
        d.whileRunning = [](TestDialog& later) {
            EXPECT_TRUE(::IsWindow(later.m_hWnd)) << "hiding did not end the run";
            EXPECT_FALSE(later.IsWindowVisible());
            later.EndDialog(IDOK);
        };
        // Posted, so that the second step comes through the run's own message loop; its arrival
        // shows that the loop goes on with the window hidden.
        d.PostMessage(dialogtest::WM_RUN_STEP);
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
}

TEST_F(Win32Dialog, CloseIsTheSystemCommandCloseThenWmCloseThenCancel) {
    TestDialog dialog(res::IDD_MAIN);
    dialog.whileRunning = [](TestDialog& d) {
        Watchdog(d);
        ::PostMessageA(d.m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The default handling answers SC_CLOSE with WM_CLOSE, and the dialog manager answers that
    // with the command of IDCANCEL. The count is asserted first because the entries are then read
    // by index.
    ASSERT_EQ(dialog.received.size(), 3u);
    EXPECT_EQ(dialog.received[0].message, static_cast<afx::UINT>(WM_SYSCOMMAND));
    EXPECT_EQ(dialog.received[1].message, static_cast<afx::UINT>(WM_CLOSE));
    EXPECT_EQ(dialog.received[2].message, static_cast<afx::UINT>(WM_COMMAND));
    EXPECT_EQ(LOWORD(dialog.received[2].wParam), IDCANCEL);
}

TEST_F(Win32Dialog, FailedExchangeShowsItsBoxThenSelectsTheMinutes) {
    TestDialog dialog(res::IDD_MAIN);
    // The framework's message box takes the main window as its owner, which is checked below.
    afx::AfxGetApp()->m_pMainWnd = &dialog;
    dialog.exchange = true;
    std::optional<SeenBox> seen;
    dialog.whileRunning = [&seen](TestDialog& d) {
        Watchdog(d);
        EXPECT_EQ(TextOf(Item(d, res::IDC_MINUTES)), "5") << "the form was filled";
        ::SetWindowTextA(Item(d, res::IDC_SERVER), "pop.example.org");
        ::SetWindowTextA(Item(d, res::IDC_MINUTES), " 3601");
        ::CheckDlgButton(d.m_hWnd, res::IDC_PLAY_SOUND, BST_UNCHECKED);
        // Puts the focus on another field, so that finding it on the minutes later can only come
        // from the failed exchange.
        d.GotoDlgCtrl(res::IDC_USER);
        // Set up before UpdateData, which stays inside the message box until someone answers it.
        AnswerNextBox(seen, {d.m_hWnd});
        EXPECT_FALSE(d.UpdateData(TRUE));
        ASSERT_TRUE(seen.has_value());
        EXPECT_EQ(seen->text, "Please enter an integer between 1 and 3600.");
        EXPECT_EQ(seen->caption, afx::AfxGetApp()->m_pszAppName);
        // LoadIcon gives the same shared handle each time for a system icon, so comparing handles
        // is enough.
        EXPECT_EQ(seen->icon, ::LoadIconA(nullptr, IDI_EXCLAMATION));
        EXPECT_EQ(seen->buttons, 1);
        EXPECT_EQ(seen->owner, d.m_hWnd) << "owned by the main window";
        EXPECT_EQ(d.GetFocusedDlgItem(), res::IDC_MINUTES);
        // Start values that differ from the expected ones, so a message that fills nothing cannot
        // pass.
        DWORD start = 1, end = 0;
        ::SendMessageA(Item(d, res::IDC_MINUTES), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                       reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, 0u);
        // The blank counts: " 3601" has five characters, and all of them are selected for
        // retyping.
        EXPECT_EQ(end, 5u);
        d.EndDialog(IDCANCEL);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The exchange stops at the first field that fails. The server was stored before it, and so
    // was the minutes' 3601, since the value is stored before its range is checked.
    EXPECT_EQ(dialog.m_strServer, "pop.example.org");
    EXPECT_EQ(dialog.m_nMinutes, 3601);
    // Still 1 although the box was unchecked above: this field comes after the minutes, and the
    // exchange never got to it.
    EXPECT_EQ(dialog.m_bPlaySound, 1);
}

TEST_F(Win32Dialog, BoxesAreShownWhileTheirOwnerIsHidden) {
    TestDialog dialog(res::IDD_MAIN);
    afx::AfxGetApp()->m_pMainWnd = &dialog;
    std::optional<SeenBox> framework;
    std::optional<SeenBox> owned;
    ::HWND mainHwnd = nullptr;
    dialog.whileRunning = [&](TestDialog& d) {
        Watchdog(d);
        // Kept for the checks after the run, when the dialog's own handle is null again.
        mainHwnd = d.m_hWnd;
        // Hidden before both boxes, since a box must not take over its owner's invisibility.
        d.ShowWindow(SW_HIDE);
        AnswerNextBox(framework, {d.m_hWnd});
        EXPECT_EQ(afx::AfxMessageBox("Hallo"), IDOK);
        // A second watch is needed, as the first ended with the box it answered.
        AnswerNextBox(owned, {d.m_hWnd});
        EXPECT_EQ(
            d.MessageBox("Unable to connect to server", "'Mobrik?' Connection Error", MB_ICONERROR),
            IDOK);
        d.EndDialog(IDOK);
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_TRUE(framework.has_value());
    EXPECT_TRUE(framework->visible);
    EXPECT_EQ(framework->owner, mainHwnd) << "owned by the main window";
    EXPECT_EQ(framework->caption, afx::AfxGetApp()->m_pszAppName);
    EXPECT_EQ(framework->text, "Hallo");
    // AfxMessageBox was called without a style, and the exclamation mark is what it then shows;
    // the other box asked for MB_ICONERROR, which is the hand.
    EXPECT_EQ(framework->icon, ::LoadIconA(nullptr, IDI_EXCLAMATION));
    EXPECT_EQ(framework->buttons, 1);
    ASSERT_TRUE(owned.has_value());
    EXPECT_TRUE(owned->visible);
    EXPECT_EQ(owned->owner, mainHwnd);
    EXPECT_EQ(owned->caption, "'Mobrik?' Connection Error");
    EXPECT_EQ(owned->text, "Unable to connect to server");
    EXPECT_EQ(owned->icon, ::LoadIconA(nullptr, IDI_HAND));
    EXPECT_EQ(owned->buttons, 1);
}

TEST_F(Win32Dialog, AboutBoxIsOwnedByTheMainWindowAndCentredOverIt) {
    TestDialog mainWindow(res::IDD_MAIN);
    afx::AfxGetApp()->m_pMainWnd = &mainWindow;
    std::intptr_t aboutResult = 0;
    mainWindow.whileRunning = [&aboutResult](TestDialog& main) {
        Watchdog(main);
        // A modal run inside the main window's: this step of the main window waits in the DoModal
        // below until the about box has ended.
        TestDialog about(res::IDD_ABOUTBOX);
        about.whileRunning = [&main](TestDialog& a) {
            Watchdog(a);
            EXPECT_EQ(TextOf(a.m_hWnd), "About Mobrik");
            EXPECT_EQ(::GetWindow(a.m_hWnd, GW_OWNER), main.m_hWnd);
            EXPECT_FALSE(::IsWindowEnabled(main.m_hWnd)) << "the owner waits";
            ::RECT box{}, owner{};
            ::GetWindowRect(a.m_hWnd, &box);
            ::GetWindowRect(main.m_hWnd, &owner);
            // Twice the centre of each window, compared with a pixel of slack for odd sizes.
            EXPECT_NEAR(box.left + box.right, owner.left + owner.right, 1);
            EXPECT_NEAR(box.top + box.bottom, owner.top + owner.bottom, 1);
            EXPECT_EQ(a.GetFocusedDlgItem(), IDOK) << "the OK button, its only tab stop";
            // The first child is the template's first control, so the picture has to stay at the
            // head of the about box's template.
            const ::HWND picture = ::GetWindow(a.m_hWnd, GW_CHILD);
            EXPECT_NE(::SendMessageA(picture, STM_GETICON, 0, 0), 0) << "the application's icon";
            Key(Item(a, IDOK), VK_RETURN);
        };
        aboutResult = about.DoModal();
        // Ending the box must enable its owner again, or the main window would take no more input.
        EXPECT_TRUE(::IsWindowEnabled(main.m_hWnd));
        main.EndDialog(IDOK);
    };
    EXPECT_EQ(mainWindow.DoModal(), IDOK);
    EXPECT_EQ(aboutResult, IDOK);
}

TEST_F(Win32Dialog, EndedDuringInitialisationIsNeverShown) {
    class EndsAtOnce : public afx::CDialog {
    public:
        EndsAtOnce() : CDialog(res::IDD_MAIN) {}
        // Starts as true, so the test also fails if WM_DESTROY never arrives to set it.
        bool shown = true;

    protected:
        afx::BOOL OnInitDialog() override {
            // Ends the run before the first show, so DoModal must return this result without the
            // window having appeared.
            EndDialog(IDCANCEL);
            return TRUE;
        }
        afx::LRESULT WindowProc(afx::UINT message, afx::WPARAM wParam,
                                afx::LPARAM lParam) override {
            // The last moment at which the window can still be asked; by the time DoModal returns
            // it no longer exists.
            if (message == WM_DESTROY)
                shown = IsWindowVisible();
            return CDialog::WindowProc(message, wParam, lParam);
        }
    } dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_FALSE(dialog.shown);
}

// Hidden from its initialisation on, the window stays hidden through the dialog
// manager's own shows (after the creation, at the run's first idle moment) until
// the program shows it.
TEST_F(Win32Dialog, AHiddenStartStaysHiddenUntilTheProgramShowsIt) {
    constexpr UINT_PTR kStep = 77;
    class HiddenStart : public afx::CDialog {
    public:
        HiddenStart() : CDialog(res::IDD_MAIN) {}
        std::vector<bool> visibleAtTicks;

    protected:
        afx::BOOL OnInitDialog() override {
            // The base class goes first, then the hidden start is asked for, still ahead of the
            // dialog manager's own shows.
            CDialog::OnInitDialog();
            StartHidden();
            // A timer ticks only when the run's queue is empty: after the idle show.
            ::SetTimer(m_hWnd, kStep, 200, nullptr);
            ::SetTimer(m_hWnd, dialogtest::kWatchdogTimer, 20000, nullptr);
            return TRUE;
        }
        afx::LRESULT WindowProc(afx::UINT message, afx::WPARAM wParam,
                                afx::LPARAM lParam) override {
            if (message == WM_TIMER && wParam == kStep) {
                // Noted before anything is changed, so each entry is the state that the dialog
                // manager or the previous tick left behind.
                visibleAtTicks.push_back(IsWindowVisible());
                // The timer repeats by itself: the first tick finds the window hidden and shows
                // it, the second finds it visible and ends the run.
                if (visibleAtTicks.size() == 1)
                    ShowWindow(SW_SHOW);
                else
                    EndDialog(IDOK);
                return 0;
            }
            if (message == WM_TIMER && wParam == dialogtest::kWatchdogTimer) {
                // A result that the check for IDOK below rejects, so a stuck run fails the test
                // and does not hang it.
                EndDialog(-2);
                return 0;
            }
            return CDialog::WindowProc(message, wParam, lParam);
        }
    } dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.visibleAtTicks, (std::vector<bool>{false, true}));
}

// No template has this id, so DoModal must report -1 without starting a run.
TEST_F(Win32Dialog, UnknownTemplateCannotBeCreated) {
    afx::CDialog dialog(4711);
    EXPECT_EQ(dialog.DoModal(), -1);
}

} // namespace

int main(int argc, char** argv) {
    // Must exist before the tests run and outlive them: each TearDown reaches it through
    // AfxGetApp, and the message boxes take their caption from its name.
    afx::CWinApp app("mobrik-dialog-test");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
