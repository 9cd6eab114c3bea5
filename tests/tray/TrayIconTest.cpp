// CTrayIcon on recording fakes of the shell, icons, menus, windows and kernel.
#include "tray/TrayIcon.h"
#include "framework/Notify.h"
#include "res/Resource.h"
#include "tests/fakes/EventLog.h"
#include "tests/fakes/FakeIcon.h"
#include "tests/fakes/FakeKernel.h"
#include "tests/fakes/FakeMenu.h"
#include "tests/fakes/FakeShell.h"
#include "tests/fakes/FakeWnd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace afx;
using tray::CTrayIcon;

namespace {

// 1034 is WM_USER (1024) plus 10, so it cannot be mistaken for the bare WM_USER that the tests
// expect after a menu closes.
constexpr UINT kCallback = 1034; // WM_TRAY_NOTIFY
// One number serves twice: it identifies the icon in notifications and names the menu resource,
// which is why the tests below expect LoadMenu(132).
constexpr UINT kId = res::IDR_TRAY_MENU;
// The two spaces are part of the text, which is compared exactly. At 26 characters it stays below
// the cut at 63.
constexpr const char* kTip = "Mobrik? - Checking  Emails";

// The defaulted comparison lets a test compare whole vectors, which checks the number and order of
// messages as well as their contents.
struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Received&) const = default;
};

// Stands in for the main window: it records each message and answers 0 without acting on it. Sent
// messages appear here at once, posted ones only after fake::PumpPosted().
class OwnerWnd : public CWnd {
public:
    std::vector<Received> received;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        received.push_back({message, wParam, lParam});
        return 0;
    }
};

// Sees the fields under the names the class gives them.
class ProbedTrayIcon : public CTrayIcon {
public:
    BOOL Enabled() const { return m_bEnabled; }
    const NOTIFYICONDATA& Data() const { return m_nid; }
};

// Compares raw bytes, padding included, so it is stricter than a check of each field: one stray
// byte anywhere in the structure makes it false.
bool IsAllZero(const NOTIFYICONDATA& data) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&data);
    for (std::size_t i = 0; i < sizeof data; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

class TrayIconTest : public ::testing::Test {
protected:
    // The fakes are reached through free functions and so are shared by the tests; each test
    // therefore resets them before it attaches its own owner window.
    void SetUp() override {
        fake::ResetAll();
        fake::AttachWindow(&m_owner);
    }

    BOOL Add(ProbedTrayIcon& tray, const char* tip = kTip) {
        return tray.AddIcon(&m_owner, kCallback, tip, fake::IconHandle(res::IDI_IDLE), kId);
    }

    // Adds the icon and forgets what that sent, so that a test sees only its own steps.
    void AddAndForget(ProbedTrayIcon& tray) {
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on with
        // an icon that was not added.
        ASSERT_TRUE(Add(tray));
        // The shell's call list and the event log are separate records: Sent() and Count() read
        // the first, Shown() the second. Both must be emptied.
        fake::ResetShell();
        fake::Events().clear();
    }

    // Counts adds, changes and deletes alike since the last ResetShell(), including calls the
    // shell refused.
    int Sent() const { return static_cast<int>(fake::Shell().calls.size()); }

    OwnerWnd m_owner;
};

TEST_F(TrayIconTest, ReportsItsRunTimeClass) {
    ProbedTrayIcon tray;
    // The probe class declares no run-time class of its own, so the answer is that of CTrayIcon.
    // The null creation function means that no object can be made from the class information.
    const CRuntimeClass* info = tray.GetRuntimeClass();
    EXPECT_STREQ(info->m_lpszClassName, "CTrayIcon");
    EXPECT_EQ(info->m_pBaseClass, &CObject::classCObject);
    EXPECT_EQ(info->m_pfnCreateObject, nullptr);
}

TEST_F(TrayIconTest, StartsEmptyAndANeverAddedIconSendsNothingWhenDestroyed) {
    {
        // The inner block ends the icon's life before the count is read, so a message sent by the
        // destructor would be seen.
        ProbedTrayIcon tray;
        EXPECT_FALSE(tray.Enabled());
        EXPECT_TRUE(IsAllZero(tray.Data()));
    }
    EXPECT_EQ(Sent(), 0);
}

TEST_F(TrayIconTest, AddHandsTheShellTheFirstVersionOfTheIconData) {
    ProbedTrayIcon tray;
    ASSERT_TRUE(Add(tray));
    EXPECT_TRUE(tray.Enabled());
    ASSERT_EQ(fake::Shell().calls.size(), 1u);
    const fake::NotifyCall& call = fake::Shell().calls[0];
    EXPECT_EQ(call.message, NIM_ADD);
    // In the 32-bit layout, the first version has six 4-byte fields and a 64-byte tip: 24 + 64 =
    // 88.
    EXPECT_EQ(call.data.cbSize, 88u);
    EXPECT_EQ(call.data.hWnd, m_owner.m_hWnd);
    EXPECT_EQ(call.data.uID, kId);
    EXPECT_EQ(call.data.uFlags, NIF_MESSAGE | NIF_ICON | NIF_TIP);
    // Pins the numeric values too: message 1, icon 2 and tip 4 add up to 7. The shell reads only
    // the fields whose flags are set.
    EXPECT_EQ(call.data.uFlags, 7u);
    EXPECT_EQ(call.data.uCallbackMessage, kCallback);
    EXPECT_EQ(fake::IconIdOf(call.data.hIcon), res::IDI_IDLE);
    EXPECT_STREQ(call.data.szTip, kTip);
}

TEST_F(TrayIconTest, TipsAreKeptUpTo63CharactersAndLongerOnesCut) {
    const std::string exact(63, 'x');
    // 63 + 8 = 71 characters, of which the last 8 must be lost: the tip field has 64 bytes, one of
    // them for the terminator.
    const std::string longer = std::string(63, 'y') + "overflow";
    const struct {
        const char* given;
        std::string shown;
    } cases[] = {
        {exact.c_str(), exact}, {longer.c_str(), std::string(63, 'y')}, {"", ""}, {nullptr, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.size());
        // The icon of the previous pass sent its removal when it was destroyed at the end of that
        // pass; this drops it along with the older add.
        fake::ResetShell();
        ProbedTrayIcon tray;
        ASSERT_TRUE(Add(tray, c.given));
        NOTIFYICONDATA sent{};
        ASSERT_TRUE(fake::Shell().Last(NIM_ADD, &sent));
        // strnlen keeps the read inside the field even if the terminator were absent; the next
        // check then demands that terminator.
        EXPECT_EQ(std::string(sent.szTip, strnlen(sent.szTip, sizeof sent.szTip)), c.shown);
        EXPECT_EQ(sent.szTip[63], '\0');
    }
}

// Every way an add is refused: nothing later is sent, the object stays Not shown.
TEST_F(TrayIconTest, ARefusedAddLeavesTheIconNotShown) {
    // Attached first and then destroyed, this is a valid object without a window, a different case
    // from a null owner.
    OwnerWnd gone;
    fake::AttachWindow(&gone);
    gone.DestroyWindow();
    const struct {
        const char* why;
        // The major version is the low byte. 0x00000A03 is major 3 with 10 in the next byte, so
        // reading the wrong byte would accept it.
        DWORD version;
        CWnd* owner;
        BOOL shellAnswer;
        // 0 where the add must stop before it reaches the shell, 1 where the shell itself is asked
        // and says no.
        int sentByAdd;
    } cases[] = {
        {"major version 3", 0x00000A03, &m_owner, TRUE, 0},
        {"major version 0", 0x00000000, &m_owner, TRUE, 0},
        {"no owner", 0x0000000A, nullptr, TRUE, 0},
        {"owner window destroyed", 0x0000000A, &gone, TRUE, 0},
        {"the shell refuses", 0x0000000A, &m_owner, FALSE, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        fake::ResetShell();
        fake::Kernel().version = c.version;
        fake::Shell().result[NIM_ADD] = c.shellAnswer;
        {
            ProbedTrayIcon tray;
            EXPECT_FALSE(
                tray.AddIcon(c.owner, kCallback, kTip, fake::IconHandle(res::IDI_IDLE), kId));
            EXPECT_FALSE(tray.Enabled());
            EXPECT_EQ(Sent(), c.sentByAdd);
            // The data is checked only where the shell was never asked; a refusal by the shell
            // comes after the structure has been handed over.
            if (c.sentByAdd == 0) {
                EXPECT_TRUE(IsAllZero(tray.Data())) << "the data must not be touched";
            }
            EXPECT_FALSE(tray.ChangeIcon(fake::IconHandle(res::IDI_CHECKING)));
            // The cast selects the overload that takes a resource id instead of an icon handle.
            EXPECT_FALSE(tray.ChangeIcon(static_cast<WORD>(res::IDI_NEW_MAIL)));
            tray.DeleteIcon();
        }
        EXPECT_EQ(Sent(), c.sentByAdd) << "nothing after the add, also not at destruction";
    }
}

TEST_F(TrayIconTest, OnlyTheLowByteOfTheVersionIsTheMajorVersion) {
    // The low bytes are 4, 4, 5 and 6, all accepted whatever the higher bits hold. With major
    // version 3 refused in the test above, the limit lies between 3 and 4.
    for (const DWORD version : {0x00000004u, 0x0000FF04u, 0x80000105u, 0x00000006u}) {
        SCOPED_TRACE(version);
        fake::ResetShell();
        fake::Kernel().version = version;
        ProbedTrayIcon tray;
        EXPECT_TRUE(Add(tray));
        EXPECT_EQ(fake::Shell().Count(NIM_ADD), 1);
    }
}

TEST_F(TrayIconTest, ChangeByHandleSendsOnlyTheImageAndKeepsTipAndCallback) {
    ProbedTrayIcon tray;
    AddAndForget(tray);
    EXPECT_TRUE(tray.ChangeIcon(fake::IconHandle(res::IDI_CHECKING)));
    NOTIFYICONDATA sent{};
    ASSERT_TRUE(fake::Shell().Last(NIM_MODIFY, &sent));
    // Only the image is marked as valid. The tip and callback checked below still stand in the
    // structure from the add, but without their flags the shell leaves its own copies alone.
    EXPECT_EQ(sent.uFlags, NIF_ICON);
    EXPECT_EQ(fake::IconIdOf(sent.hIcon), res::IDI_CHECKING);
    EXPECT_EQ(sent.cbSize, 88u);
    EXPECT_EQ(sent.hWnd, m_owner.m_hWnd);
    EXPECT_EQ(sent.uID, kId);
    EXPECT_EQ(sent.uCallbackMessage, kCallback);
    EXPECT_STREQ(sent.szTip, kTip);
    EXPECT_EQ(fake::Shown(),
              (std::vector<std::string>{"Shell_NotifyIcon(NIM_MODIFY, flags=2, icon=134)"}));
}

TEST_F(TrayIconTest, ChangeByIdLoadsTheSharedIconEvenWhenNotShown) {
    ProbedTrayIcon tray;
    // The icon is loaded before the object finds that it is not shown, so the log has a LoadIcon
    // although the result is FALSE and the shell hears nothing.
    EXPECT_FALSE(tray.ChangeIcon(static_cast<WORD>(res::IDI_NEW_MAIL)));
    EXPECT_EQ(fake::Shown(), (std::vector<std::string>{"LoadIcon(130)"}));
    EXPECT_EQ(Sent(), 0);

    AddAndForget(tray);
    EXPECT_TRUE(tray.ChangeIcon(static_cast<WORD>(res::IDI_NO_NEW_MAIL)));
    EXPECT_EQ(fake::Shown(),
              (std::vector<std::string>{"LoadIcon(135)",
                                        "Shell_NotifyIcon(NIM_MODIFY, flags=2, icon=135)"}));
}

TEST_F(TrayIconTest, ARefusedChangeReturnsFalseAndTheIconStaysShown) {
    ProbedTrayIcon tray;
    AddAndForget(tray);
    fake::Shell().result[NIM_MODIFY] = FALSE;
    EXPECT_FALSE(tray.ChangeIcon(fake::IconHandle(res::IDI_CHECKING)));
    EXPECT_TRUE(tray.Enabled());
    fake::Shell().result[NIM_MODIFY] = TRUE;
    EXPECT_TRUE(tray.ChangeIcon(fake::IconHandle(res::IDI_IDLE)));
    // The refused change counts as well: one refused and one accepted make 2.
    EXPECT_EQ(fake::Shell().Count(NIM_MODIFY), 2);
    tray.DeleteIcon();
    EXPECT_EQ(fake::Shell().Count(NIM_DELETE), 1);
}

TEST_F(TrayIconTest, DeleteSendsOnceAndLaterChangesSendNothing) {
    {
        ProbedTrayIcon tray;
        AddAndForget(tray);
        tray.DeleteIcon();
        EXPECT_FALSE(tray.Enabled());
        NOTIFYICONDATA sent{};
        ASSERT_TRUE(fake::Shell().Last(NIM_DELETE, &sent));
        // A removal needs no flags, since the window handle and the id alone name the icon.
        EXPECT_EQ(sent.uFlags, 0u);
        EXPECT_EQ(sent.hWnd, m_owner.m_hWnd);
        EXPECT_EQ(sent.uID, kId);
        tray.DeleteIcon();
        EXPECT_FALSE(tray.ChangeIcon(fake::IconHandle(res::IDI_CHECKING)));
        EXPECT_FALSE(tray.ChangeIcon(static_cast<WORD>(res::IDI_CHECKING)));
    }
    // The one message is the first DeleteIcon; the second, both changes and the destructor must
    // add nothing.
    EXPECT_EQ(Sent(), 1);
    EXPECT_EQ(fake::Shell().Count(NIM_DELETE), 1);
}

// The owner window is gone by the time the main window object is destroyed: the
// removal names the icon by the stored handle and id.
TEST_F(TrayIconTest, DestructionRemovesAShownIconAlsoAfterTheOwnerWindowIsGone) {
    {
        ProbedTrayIcon tray;
        AddAndForget(tray);
        m_owner.DestroyWindow();
        // Drops what destroying the window logged, so that only the icon's destructor is left to
        // see.
        fake::Events().clear();
    }
    // Icon 129 is the idle image left in the data since the add.
    EXPECT_EQ(fake::Shown(),
              (std::vector<std::string>{"Shell_NotifyIcon(NIM_DELETE, flags=0, icon=129)"}));
}

TEST_F(TrayIconTest, ANotificationForAnotherIconReturnsZeroAndDoesNothing) {
    ProbedTrayIcon tray;
    AddAndForget(tray);
    // 131 and 133 are the neighbours of 132. The last value, 132 + 65536 = 65668, has the same low
    // 16 bits, so a comparison cut to 16 bits would wrongly match it.
    for (const WPARAM other : {WPARAM{0}, WPARAM{131}, WPARAM{133}, WPARAM{kId} + 0x10000u}) {
        SCOPED_TRACE(other);
        for (const UINT mouse : {WM_RBUTTONUP, WM_LBUTTONDBLCLK}) {
            EXPECT_EQ(tray.OnTrayNotification(other, static_cast<LPARAM>(mouse)), 0);
        }
    }
    EXPECT_TRUE(fake::Events().empty());
    EXPECT_TRUE(m_owner.received.empty());
}

TEST_F(TrayIconTest, RightButtonReleaseOpensTheMenuAtThePointerAfterRaisingTheOwner) {
    ProbedTrayIcon tray;
    AddAndForget(tray);
    fake::Wnd().cursor = {640, 712};
    EXPECT_EQ(tray.OnTrayNotification(kId, static_cast<LPARAM>(WM_RBUTTONUP)), 1);
    // The order matters. Windows closes a tray menu on a click elsewhere only if its owner is in
    // the foreground first, and the posted WM_USER (1024) makes the owner's switch back complete.
    // The menu is destroyed last, after it has closed.
    EXPECT_EQ(fake::Shown(), (std::vector<std::string>{
                                 "LoadMenu(132)",
                                 "GetSubMenu(0)",
                                 "SetMenuDefaultItem(0, byPosition)",
                                 "GetCursorPos",
                                 "SetForegroundWindow",
                                 "TrackPopupMenu(flags=0, x=640, y=712)",
                                 "TrackPopupMenu closed",
                                 "PostMessage(1024, 0, 0)",
                                 "DestroyMenu",
                             }));
    ASSERT_EQ(fake::Menu().tracked.size(), 1u);
    EXPECT_EQ(fake::Menu().tracked[0].owner, m_owner.m_hWnd);
    EXPECT_EQ(fake::Menu().tracked[0].defaultPosition, 0) << "Show/Hide is the default item";
    EXPECT_EQ(fake::Menu().liveMenus, 0);
}

// Whatever the user does with the open menu, the notification returns 1 after it
// closed, and the owner gets the chosen command before the WM_USER that follows.
TEST_F(TrayIconTest, TheChosenCommandReachesTheOwnerAndTheResultIsOneEitherWay) {
    const struct {
        // 0 means that the menu was closed without a choice; then only WM_USER follows.
        UINT chosen;
        std::vector<Received> owner;
    } cases[] = {
        {0, {{WM_USER, 0, 0}}},
        {res::ID_SHOW_HIDE, {{WM_COMMAND, res::ID_SHOW_HIDE, 0}, {WM_USER, 0, 0}}},
        {afx::IDOK, {{WM_COMMAND, afx::IDOK, 0}, {WM_USER, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        ProbedTrayIcon tray;
        AddAndForget(tray);
        m_owner.received.clear();
        fake::Menu().chosenCommand = c.chosen;
        bool openWhenAsked = false;
        // Runs while the fake menu is open. The flag starts false, so the check below also fails
        // if the menu never opens.
        fake::Menu().whileOpen = [&] { openWhenAsked = m_owner.received.empty(); };
        EXPECT_EQ(tray.OnTrayNotification(kId, static_cast<LPARAM>(WM_RBUTTONUP)), 1);
        EXPECT_TRUE(openWhenAsked);
        EXPECT_TRUE(m_owner.received.empty()) << "both are posted, not sent";
        fake::PumpPosted();
        EXPECT_EQ(m_owner.received, c.owner);
    }
}

// Only the low 16 bits of the second parameter are the mouse message.
TEST_F(TrayIconTest, TheHighBitsOfTheMouseParameterAreIgnored) {
    ProbedTrayIcon tray;
    AddAndForget(tray);
    // The parameter is 0x7FFF0205, whose low word 0x0205 is WM_RBUTTONUP.
    EXPECT_EQ(tray.OnTrayNotification(kId, static_cast<LPARAM>(0x7FFF0000u | WM_RBUTTONUP)), 1);
    EXPECT_EQ(fake::Menu().tracked.size(), 1u);
}

TEST_F(TrayIconTest, LeftDoubleClickSendsTheFirstCommandAtOnceWithoutAMenu) {
    ProbedTrayIcon tray;
    AddAndForget(tray);
    EXPECT_EQ(tray.OnTrayNotification(kId, static_cast<LPARAM>(WM_LBUTTONDBLCLK)), 1);
    // 273 is WM_COMMAND and 40001 the id at position 0 of the popup. It is sent while the menu
    // still exists, and no pointer position is asked for because nothing pops up.
    EXPECT_EQ(fake::Shown(), (std::vector<std::string>{
                                 "LoadMenu(132)",
                                 "GetSubMenu(0)",
                                 "SetForegroundWindow",
                                 "GetMenuItemID(0)",
                                 "SendMessage(273, 40001, 0)",
                                 "DestroyMenu",
                             }));
    EXPECT_EQ(m_owner.received, (std::vector<Received>{{WM_COMMAND, res::ID_SHOW_HIDE, 0}}))
        << "handled before the notification returns";
    EXPECT_TRUE(fake::Wnd().posted.empty());
    EXPECT_TRUE(fake::Menu().tracked.empty());
    EXPECT_EQ(fake::Menu().liveMenus, 0);
}

// A greyed item is shown greyed in each popup and cannot be chosen; the menu a tray
// host draws itself is greyed at the add (a state set before it) and at each change.
TEST_F(TrayIconTest, AGreyedItemIsGreyedInEveryMenuAndCannotBeChosen) {
    // Plays the menu that a tray host draws itself. The test loads it, so the test also destroys
    // it at the end.
    const HMENU hostMenu = LoadMenu(kId);
    const HMENU hostPopup = GetSubMenu(hostMenu, 0);
    fake::Shell().hostMenu = hostMenu;
    ProbedTrayIcon tray;
    // Set before the add, so the object has to remember the state and apply it to the host's menu
    // later.
    tray.EnableMenuItem(res::ID_OPEN_MAIL, FALSE);
    ASSERT_TRUE(Add(tray));
    fake::Menu().chosenCommand = res::ID_OPEN_MAIL;
    EXPECT_EQ(tray.OnTrayNotification(kId, static_cast<LPARAM>(WM_RBUTTONUP)), 1);
    ASSERT_EQ(fake::Menu().tracked.size(), 1u);
    EXPECT_EQ(fake::Menu().tracked[0].greyed, (std::set<UINT>{res::ID_OPEN_MAIL}));
    fake::PumpPosted();
    EXPECT_EQ(m_owner.received, (std::vector<Received>{{WM_USER, 0, 0}})) << "not chosen";
    // EnableMenuItem returns the previous state, which makes it a probe; passing the expected
    // state leaves the menu as it was.
    EXPECT_EQ(EnableMenuItem(hostPopup, res::ID_OPEN_MAIL, MF_GRAYED), MF_GRAYED)
        << "the host's menu was greyed at the add";

    tray.EnableMenuItem(res::ID_OPEN_MAIL, TRUE);
    EXPECT_EQ(EnableMenuItem(hostPopup, res::ID_OPEN_MAIL, MF_ENABLED), MF_ENABLED)
        << "and enabled again at once";
    tray.EnableMenuItem(res::ID_OPEN_MAIL, FALSE);
    // This probe also enables the item in the host's popup, while the tray object still holds it
    // as greyed until the next line.
    EXPECT_EQ(EnableMenuItem(hostPopup, res::ID_OPEN_MAIL, MF_ENABLED), MF_GRAYED);
    tray.EnableMenuItem(res::ID_OPEN_MAIL, TRUE);
    m_owner.received.clear();
    EXPECT_EQ(tray.OnTrayNotification(kId, static_cast<LPARAM>(WM_RBUTTONUP)), 1);
    EXPECT_TRUE(fake::Menu().tracked.back().greyed.empty());
    fake::PumpPosted();
    EXPECT_EQ(m_owner.received,
              (std::vector<Received>{{WM_COMMAND, res::ID_OPEN_MAIL, 0}, {WM_USER, 0, 0}}));
    DestroyMenu(hostMenu);
}

// The balloon's click (Windows' shell, or the Linux notification's action posted
// in the same form) runs the balloon's command at once; none set, or greyed: nothing.
TEST_F(TrayIconTest, ABalloonClickRunsTheBalloonCommandUnlessGreyed) {
    ProbedTrayIcon tray;
    AddAndForget(tray);
    EXPECT_EQ(tray.OnTrayNotification(kId, static_cast<LPARAM>(NIN_BALLOONUSERCLICK)), 1);
    EXPECT_TRUE(m_owner.received.empty()) << "no balloon command yet";
    tray.SetBalloonCommand(res::ID_OPEN_MAIL);
    EXPECT_EQ(tray.OnTrayNotification(kId, static_cast<LPARAM>(NIN_BALLOONUSERCLICK)), 1);
    // Nothing was pumped, so the command must have been sent, not posted.
    EXPECT_EQ(m_owner.received, (std::vector<Received>{{WM_COMMAND, res::ID_OPEN_MAIL, 0}}));
    EXPECT_TRUE(fake::Menu().tracked.empty()) << "no menu";
    m_owner.received.clear();
    // Greying goes by command id, so it silences the balloon as well, although the balloon command
    // itself stays set.
    tray.EnableMenuItem(res::ID_OPEN_MAIL, FALSE);
    EXPECT_EQ(tray.OnTrayNotification(kId, static_cast<LPARAM>(NIN_BALLOONUSERCLICK)), 1);
    EXPECT_TRUE(m_owner.received.empty());
    EXPECT_EQ(tray.OnTrayNotification(kId + 1, static_cast<LPARAM>(NIN_BALLOONUSERCLICK)), 0)
        << "another icon's";
}

TEST_F(TrayIconTest, EveryOtherMouseMessageReturnsOneAndDoesNothing) {
    ProbedTrayIcon tray;
    AddAndForget(tray);
    // A single left click is among these: only the double click acts. The result is still 1,
    // because the notification is for this icon.
    for (const UINT mouse : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN,
                             WM_RBUTTONDBLCLK, WM_MBUTTONUP, 0u}) {
        SCOPED_TRACE(mouse);
        EXPECT_EQ(tray.OnTrayNotification(kId, static_cast<LPARAM>(mouse)), 1);
    }
    EXPECT_TRUE(fake::Events().empty());
    EXPECT_TRUE(m_owner.received.empty());
}

TEST_F(TrayIconTest, AMissingMenuOrPopupReturnsZeroAndShowsAndSendsNothing) {
    const struct {
        const char* why;
        bool missingMenu;
        bool missingPopup;
    } cases[] = {{"no menu resource", true, false}, {"no popup at position 0", false, true}};
    for (const auto& c : cases) {
        for (const UINT mouse : {WM_RBUTTONUP, WM_LBUTTONDBLCLK}) {
            SCOPED_TRACE(std::string(c.why) + ", mouse " + std::to_string(mouse));
            ProbedTrayIcon tray;
            AddAndForget(tray);
            // The flags are set after the reset, which would otherwise be free to clear them, and
            // after the add, so that only the notification meets the missing menu.
            fake::ResetMenu();
            fake::Menu().missingMenu = c.missingMenu;
            fake::Menu().missingPopup = c.missingPopup;
            EXPECT_EQ(tray.OnTrayNotification(kId, static_cast<LPARAM>(mouse)), 0);
            // Lists what may happen, not what must: without a menu, for example, there is no popup
            // to ask for.
            for (const fake::Event& event : fake::Events())
                EXPECT_TRUE(event.Is("LoadMenu") || event.Is("GetSubMenu") ||
                            event.Is("DestroyMenu"))
                    << event.shown;
            EXPECT_TRUE(fake::Menu().tracked.empty());
            EXPECT_TRUE(fake::Wnd().posted.empty());
            EXPECT_TRUE(m_owner.received.empty());
            // In the popup case the menu was loaded before the popup proved missing, so the early
            // return must still release it.
            EXPECT_EQ(fake::Menu().liveMenus, 0) << "a loaded menu is destroyed";
        }
    }
}

} // namespace
