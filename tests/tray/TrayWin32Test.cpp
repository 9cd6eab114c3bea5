// The tray icon on the Win32 backend under Wine, whose shell docks the icon in a
// real XEmbed tray host: trayer under Xvfb (tests/fixtures/with-xvfb.sh,
// with-trayer.sh). The pointer and the screen are worked from outside, as a user
// would (tests/tray/tray-driver.sh).
#include "framework/Icon.h"
#include "framework/Shell.h"
#include "framework/Wnd.h"
#include "res/Resource.h"
#include "tests/res/Ico.h"
#include "tests/tray/TrayWin32Support.h"
#include "tray/TrayIcon.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace afx;
using tray::CTrayIcon;

namespace {

// The program's first tip, as the English table has it.
constexpr const char* kFirstTip = "Mobrik? - Checking  Emails";

using traytest::WaitUntil;

struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class TrayOwner : public CWnd {
public:
    CTrayIcon tray;
    std::vector<Received> received;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == res::WM_TRAY_NOTIFY || message == WM_COMMAND || message == WM_USER)
            received.push_back({message, wParam, lParam});
        if (message == res::WM_TRAY_NOTIFY)
            return tray.OnTrayNotification(wParam, lParam);
        return Default();
    }

    // The position of the first message with these parameters, or -1.
    int IndexOf(UINT message, WPARAM wParam, LPARAM lParam) const {
        for (std::size_t i = 0; i < received.size(); ++i)
            if (received[i].message == message && received[i].wParam == wParam &&
                received[i].lParam == lParam)
                return static_cast<int>(i);
        return -1;
    }
};

class TrayWin32Test : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_owner.CreateEx("tray owner")); }

    BOOL Add() {
        return m_owner.tray.AddIcon(&m_owner, res::WM_TRAY_NOTIFY, kFirstTip,
                                    LoadIcon(res::IDI_IDLE), res::IDR_TRAY_MENU);
    }

    std::optional<traytest::Rect> WaitForDockedIcon() {
        std::vector<traytest::Rect> icons;
        if (!WaitUntil([&] { return (icons = traytest::Docked(m_driver)).size() == 1; }))
            return std::nullopt;
        return icons[0];
    }

    TrayOwner m_owner;
    traytest::Driver m_driver;
};

TEST_F(TrayWin32Test, IconsAreSharedHandlesOfTheProgramsResources) {
    for (const UINT id : {res::IDI_APP, res::IDI_IDLE, res::IDI_NEW_MAIL, res::IDI_CHECKING,
                          res::IDI_NO_NEW_MAIL}) {
        const HICON icon = LoadIcon(id);
        ASSERT_NE(icon, nullptr) << id;
        EXPECT_EQ(LoadIcon(id), icon) << "the same handle for the same id " << id;
        EXPECT_EQ(traytest::IconWidth(icon), traytest::StandardIconWidth()) << id;
    }
    EXPECT_NE(LoadIcon(res::IDI_IDLE), LoadIcon(res::IDI_NEW_MAIL));
    EXPECT_EQ(LoadIcon(131), nullptr);
}

// The tray draws its icons at the small size for the screen's scale: 16 pixels at
// 96 DPI, 24 at 144 (the scale this test's Wine prefix was given, MOBRIK_TRAY_DPI).
// The screen shows the image drawn for that size, exactly where it is opaque, not
// the standard one shrunk, whose one-pixel outlines would blur into their ground.
TEST_F(TrayWin32Test, TheTrayShowsTheImageDrawnForItsSmallSize) {
    const char* configured = std::getenv("MOBRIK_TRAY_DPI");
    const int dpi = configured ? std::atoi(configured) : 96;
    const restest::Image drawn = restest::IcoImage("idle", static_cast<std::uint32_t>(dpi / 6));
    ASSERT_EQ(drawn.size, dpi / 6) << "idle.ico has no image of " << dpi / 6 << " pixels";
    ASSERT_TRUE(Add());
    const auto at = WaitForDockedIcon();
    ASSERT_TRUE(at) << "the icon never docked in the tray host";
    ASSERT_GE(at->width, drawn.size);
    ASSERT_GE(at->height, drawn.size);

    // The fewest opaque pixels of the drawing that the screen does not show, over
    // every place the drawing could be at within the docked icon.
    const auto unmatched = [&](const std::string& screen) {
        int fewest = static_cast<int>(drawn.pixels.size());
        for (int top = 0; top + drawn.size <= at->height; ++top)
            for (int left = 0; left + drawn.size <= at->width; ++left) {
                int count = 0;
                for (int y = 0; y < drawn.size; ++y)
                    for (int x = 0; x < drawn.size; ++x) {
                        const auto& want = drawn.At(x, y);
                        if (want[3] != 255)
                            continue;
                        const std::size_t i = (std::size_t(top + y) * std::size_t(at->width) +
                                               std::size_t(left + x)) *
                                              3;
                        for (std::size_t c = 0; c < 3; ++c)
                            if (std::abs(int(static_cast<unsigned char>(screen[i + c])) -
                                         int(want[c])) > 2) {
                                ++count;
                                break;
                            }
                    }
                fewest = std::min(fewest, count);
            }
        return fewest;
    };
    int missing = -1;
    EXPECT_TRUE(WaitUntil(
        [&] {
            const std::string screen = traytest::PixelsAt(m_driver, *at);
            return !screen.empty() && (missing = unmatched(screen)) == 0;
        },
        10000))
        << missing << " opaque pixels of the " << drawn.size
        << "-pixel drawing are not on the screen (docked " << at->width << "x" << at->height << ")";
}

TEST_F(TrayWin32Test, AddChangeAndDeleteSucceedAndTheTrayHostShowsTheChange) {
    ASSERT_TRUE(Add());
    const auto at = WaitForDockedIcon();
    ASSERT_TRUE(at) << "the icon never docked in the tray host";
    // An image, once the tray host has drawn it and it stays.
    const auto drawn = [&](traytest::Look* look) {
        traytest::Look before = traytest::LookAt(m_driver, *at);
        return WaitUntil([&] {
            WaitUntil([] { return false; }, 150);
            const traytest::Look now = traytest::LookAt(m_driver, *at);
            const bool settled = now == before && now.colours >= 3;
            before = now;
            *look = now;
            return settled;
        });
    };
    traytest::Look idle, look;
    ASSERT_TRUE(drawn(&idle)) << "the idle image never settled";

    // Each change shows: Wine composites the same image a little differently
    // from one drawing to the next, so each is told apart from the one before.
    traytest::Look newMail;
    EXPECT_TRUE(m_owner.tray.ChangeIcon(static_cast<WORD>(res::IDI_NEW_MAIL)));
    EXPECT_TRUE(WaitUntil([&] { return drawn(&newMail) && newMail.signature != idle.signature; }))
        << "the docked icon still shows the idle image";
    // The check cycle changes the image and then blocks its thread: the change
    // shows meanwhile.
    EXPECT_TRUE(m_owner.tray.ChangeIcon(LoadIcon(res::IDI_IDLE)));
    bool shown = false;
    for (int attempt = 0; attempt < 30 && !shown; ++attempt) {
        look = traytest::LookAt(m_driver, *at, false);
        shown = look.colours >= 3 && look.signature != newMail.signature;
    }
    EXPECT_TRUE(shown) << "the docked icon still shows the new-mail image";

    m_owner.tray.DeleteIcon();
    EXPECT_TRUE(WaitUntil([&] { return traytest::Docked(m_driver).empty(); }))
        << "the icon stays docked";
    EXPECT_FALSE(m_owner.tray.ChangeIcon(static_cast<WORD>(res::IDI_IDLE)));
    NOTIFYICONDATA data{};
    data.cbSize = NOTIFYICONDATA_V1_SIZE;
    data.hWnd = m_owner.m_hWnd;
    data.uID = res::IDR_TRAY_MENU;
    data.uFlags = NIF_ICON;
    data.hIcon = LoadIcon(res::IDI_IDLE);
    EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &data)) << "the shell has no such icon any more";
}

// A restarting shell forgets the icon and says so to every top-level window: the
// icon docks again with the image it has now (also one changed while it was gone)
// and its notifications reach the owner again. An icon deleted before stays away.
TEST_F(TrayWin32Test, AnIconTheRestartedShellForgotDocksAgainAsItIsNow) {
    ASSERT_TRUE(Add());
    auto at = WaitForDockedIcon();
    ASSERT_TRUE(at) << "the icon never docked in the tray host";
    // Greenness: the green disc's lead over the other two colours. The disc is a
    // small part of the icon: the mean's lead grows by about 10 over the idle
    // image's, by a unit more or less from run to run, so the test asks for half.
    const auto greenness = [](const traytest::Tint& t) { return t.green - (t.red + t.blue) / 2; };
    traytest::Tint idle;
    ASSERT_TRUE(WaitUntil([&] {
        return traytest::LookAt(m_driver, *at).colours >= 3 &&
               (idle = traytest::TintAt(m_driver, *at)).red > 0;
    })) << "the idle image was never drawn";

    traytest::ShellForgets(m_owner.m_hWnd, res::IDR_TRAY_MENU);
    ASSERT_TRUE(WaitUntil([&] { return traytest::Docked(m_driver).empty(); }))
        << "the shell kept the icon";
    EXPECT_FALSE(m_owner.tray.ChangeIcon(static_cast<WORD>(res::IDI_NEW_MAIL)))
        << "the shell has no icon to change";

    traytest::BroadcastTaskbarCreated();
    at = WaitForDockedIcon();
    ASSERT_TRUE(at) << "the icon did not dock again";
    traytest::Tint now;
    EXPECT_TRUE(WaitUntil([&] {
        now = traytest::TintAt(m_driver, *at);
        return greenness(now) > greenness(idle) + 5;
    })) << "not the new-mail image: tint "
        << now.red << " " << now.green << " " << now.blue << ", idle " << idle.red << " "
        << idle.green << " " << idle.blue;
    ASSERT_TRUE(m_driver.Run("click 1 " + std::to_string(at->x + at->width / 2) + " " +
                             std::to_string(at->y + at->height / 2)));
    EXPECT_TRUE(WaitUntil([&] {
        return m_owner.IndexOf(res::WM_TRAY_NOTIFY, res::IDR_TRAY_MENU, WM_LBUTTONUP) >= 0;
    })) << "the docked icon's clicks do not reach the owner";
    EXPECT_TRUE(m_owner.tray.ChangeIcon(static_cast<WORD>(res::IDI_IDLE)));

    m_owner.tray.DeleteIcon();
    traytest::BroadcastTaskbarCreated();
    NOTIFYICONDATA data{};
    data.cbSize = NOTIFYICONDATA_V1_SIZE;
    data.hWnd = m_owner.m_hWnd;
    data.uID = res::IDR_TRAY_MENU;
    data.uFlags = NIF_ICON;
    data.hIcon = LoadIcon(res::IDI_IDLE);
    EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &data)) << "a deleted icon was added again";
}

// The right button's release reaches the owner through Wine's shell; the menu
// opens, with an item the owner greyed greyed, and a click on Exit sends IDOK to
// the owner, then WM_USER follows.
TEST_F(TrayWin32Test, ARightClickOnTheDockedIconOpensTheMenuWhoseExitReachesTheOwner) {
    ASSERT_TRUE(Add());
    const auto at = WaitForDockedIcon();
    ASSERT_TRUE(at) << "the icon never docked in the tray host";

    m_owner.tray.EnableMenuItem(res::ID_OPEN_MAIL, FALSE);
    traytest::MenuSeen seen;
    {
        traytest::MenuClicker clicker(m_driver, 4); // Exit, below Open Mail and the separator
        ASSERT_TRUE(m_driver.Run("click 3 " + std::to_string(at->x + at->width / 2) + " " +
                                 std::to_string(at->y + at->height / 2)));
        EXPECT_TRUE(WaitUntil([&] { return m_owner.IndexOf(WM_USER, 0, 0) >= 0; }))
            << "the menu never closed";
        seen = clicker.Seen();
    }
    EXPECT_TRUE(seen.clicked) << "no menu was seen";
    EXPECT_EQ(seen.items, 5);
    EXPECT_EQ(seen.greyed, (std::vector<std::string>{"Open &Mail"}));
    EXPECT_EQ(seen.first, "&Show/Hide");
    EXPECT_EQ(seen.last, "&Exit");
    EXPECT_EQ(seen.defaultItem, 0);
    const int notify = m_owner.IndexOf(res::WM_TRAY_NOTIFY, res::IDR_TRAY_MENU, WM_RBUTTONUP);
    const int command = m_owner.IndexOf(WM_COMMAND, afx::IDOK, 0);
    const int after = m_owner.IndexOf(WM_USER, 0, 0);
    EXPECT_GE(notify, 0) << "the right button's release did not reach the owner";
    EXPECT_GT(command, notify) << "Exit did not reach the owner";
    EXPECT_GT(after, command);
}

} // namespace
