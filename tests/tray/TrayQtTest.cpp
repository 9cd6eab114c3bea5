// The tray icon on the Qt backend with a real XEmbed tray host: trayer under Xvfb
// (tests/fixtures/with-xvfb.sh, with-trayer.sh). The pointer and the screen are
// worked from outside the program, as a user would (tests/tray/tray-driver.sh).
#include "framework/Icon.h"
#include "framework/Menu.h"
#include "framework/Shell.h"
#include "framework/Wnd.h"
#include "framework/linux/QtIcon.h"
#include "framework/linux/QtMenu.h"
#include "framework/linux/QtShell.h"
#include "res/Resource.h"
#include "tests/tray/StatusNotifierWatcher.h"
#include "tray/TrayIcon.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace afx;
using tray::CTrayIcon;

// Each PNG image that Qt decodes in this process: its PNG reader hands every
// image it decodes to libpng's png_read_image, and this definition comes first.
int g_pngDecodes = 0;

// Stands in front of libpng's function of the same name: the program's own definition is found
// first, and RTLD_NEXT then finds the following one, libpng's. C linkage keeps the name as the
// library spells it. The address is looked up once, on the first call; each call is counted and
// passed on with its arguments unchanged, so decoding works as before.
extern "C" void png_read_image(void* png, void* rows) {
    using Real = void (*)(void*, void*);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "png_read_image"));
    ++g_pngDecodes;
    real(png, rows);
}

namespace {

// The program's first tip, as the English table has it.
constexpr const char* kFirstTip = "Mobrik? - Checking  Emails";

// Compared field by field, so a whole vector of these can be matched against the expected
// messages, order included.
struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Received&) const = default;
};

// The main window's part in the tray's life: it routes the callback message to
// its tray icon and keeps what it received.
class TrayOwner : public CWnd {
public:
    CTrayIcon tray;
    std::vector<Received> received;

    // Keeps only the three kinds of message the tests reason about, since a real window may
    // receive others that would upset an exact comparison. A message is recorded before it is
    // handled, so a tray notification stands ahead of the command that its handling sends to this
    // same window.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == res::WM_TRAY_NOTIFY || message == WM_COMMAND || message == WM_USER)
            received.push_back({message, wParam, lParam});
        if (message == res::WM_TRAY_NOTIFY)
            return tray.OnTrayNotification(wParam, lParam);
        return Default();
    }

    // Leaves lParam out of the comparison; tests that care about it compare the whole list.
    bool Got(UINT message, WPARAM wParam) const {
        for (const Received& r : received)
            if (r.message == message && r.wParam == wParam)
                return true;
        return false;
    }
};

// Polls a condition while Qt's events go on being handled, which the tray and its menu need
// because they live on this thread. The condition is tried before the first wait, so one that
// holds already returns at once. The time limit is looked at only between tries, so a slow
// condition can overrun it. With a condition that is always false the function serves as a pause
// that keeps the program responsive.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

// Runs a command of the driver and returns its output; fails the test on error.
std::optional<QString> Drive(const QStringList& arguments) {
    // The wait for the driver blocks this thread without running the program's event loop, so what
    // the command sets off in the tray is handled only later, for instance in WaitUntil.
    QProcess driver;
    driver.start(QStringLiteral("bash"),
                 QStringList{QStringLiteral(MOBRIK_TRAY_DRIVER)} + arguments);
    if (!driver.waitForFinished(20000) || driver.exitStatus() != QProcess::NormalExit ||
        driver.exitCode() != 0) {
        // ADD_FAILURE marks the test as failed but lets it go on, and unlike ASSERT it may stand
        // in a function that returns a value.
        ADD_FAILURE() << "tray-driver.sh " << arguments.join(' ').toStdString() << ": "
                      << driver.readAllStandardError().toStdString();
        return std::nullopt;
    }
    return QString::fromUtf8(driver.readAllStandardOutput());
}

struct DockedIcon {
    QRect rect;
};

std::vector<DockedIcon> Docked() {
    std::vector<DockedIcon> icons;
    const auto out = Drive({QStringLiteral("icons")});
    // A failed driver gives the same empty list as an empty tray, but Drive has by then recorded
    // the failure.
    if (!out)
        return icons;
    for (const QString& line : out->split('\n', Qt::SkipEmptyParts)) {
        // A line has five fields, of which the last four are x, y, width and height: "a 10 20 24
        // 24" becomes a 24 by 24 square at 10,20. Lines of another shape are skipped.
        const QStringList f = line.split(' ', Qt::SkipEmptyParts);
        if (f.size() == 5)
            icons.push_back({QRect(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt())});
    }
    return icons;
}

QImage Grab(const QRect& rect) {
    // The folder and the picture in it are deleted when the function returns, so the image is read
    // completely into memory before that.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("grab.png"));
    if (!Drive({QStringLiteral("grab"), QString::number(rect.x()), QString::number(rect.y()),
                QString::number(rect.width()), QString::number(rect.height()), file}))
        return QImage();
    // Both sides of a comparison are brought to the same pixel format. Reading the file decodes a
    // PNG in this process and so raises g_pngDecodes.
    return QImage(file).convertToFormat(QImage::Format_ARGB32);
}

// Works the pointer through the driver in screen coordinates. Button 1 is the left one and 3 the
// right one; a count of 2 makes a double click.
[[maybe_unused]] void Click(int button, QPoint at, int count = 1) {
    Drive({QStringLiteral("click"), QString::number(button), QString::number(at.x()),
           QString::number(at.y()), QString::number(count)});
}

// The rendered PNG of an icon at a size, from the source tree.
QImage Rendered(const char* name, int size) {
    // "idle" and 24 give idle-24.png. A size that was never rendered gives a null image, which
    // Mismatch reports in words.
    return QImage(QStringLiteral(MOBRIK_SOURCE_DIR "/res/icons/%1-%2.png")
                      .arg(QString::fromUtf8(name))
                      .arg(size))
        .convertToFormat(QImage::Format_ARGB32);
}

// Where the rendered image is opaque, the screen must show exactly its colour.
// Returns what differs, or an empty text.
std::string Mismatch(const QImage& screen, const QImage& expected) {
    if (screen.isNull())
        return "no screen grab";
    if (expected.isNull())
        return "no rendered image of that size";
    // The sizes must agree before the loops, which use the expected image's coordinates to read
    // the screen's pixels.
    if (screen.size() != expected.size())
        return "sizes differ";
    int opaque = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb want = expected.pixel(x, y);
            // A pixel that is partly transparent is mixed with the tray's background on the
            // screen, so there is no fixed colour to expect for it.
            if (qAlpha(want) != 255)
                continue;
            ++opaque;
            const QRgb got = screen.pixel(x, y);
            // Each channel may be off by 2: for a wanted red of 100, 102 passes and 103 is
            // reported.
            if (std::abs(qRed(got) - qRed(want)) > 2 || std::abs(qGreen(got) - qGreen(want)) > 2 ||
                std::abs(qBlue(got) - qBlue(want)) > 2)
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + " is " +
                       QColor(got).name().toStdString() + ", the image has " +
                       QColor(want).name().toStdString();
        }
    }
    // Without a lower limit a nearly transparent image would match any screen. At 24 by 24 there
    // are 576 pixels, so at least 144 must have been compared.
    if (opaque < expected.width() * expected.height() / 4)
        return "the image has too few opaque pixels to compare";
    return {};
}

class TrayQtTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_owner.CreateEx("tray owner")); }

    BOOL Add() {
        return m_owner.tray.AddIcon(&m_owner, res::WM_TRAY_NOTIFY, kFirstTip,
                                    LoadIcon(res::IDI_IDLE), res::IDR_TRAY_MENU);
    }

    // The one docked icon, once the tray host shows it.
    std::optional<QRect> WaitForDockedIcon() {
        std::vector<DockedIcon> icons;
        // The list is fetched anew on each try and kept for the line after. Exactly one icon is
        // needed: with none or two the wait goes on.
        if (!WaitUntil([&] { return (icons = Docked()).size() == 1; }))
            return std::nullopt;
        return icons[0].rect;
    }

    bool ShowsImage(const QRect& at, const char* name, std::string* why) {
        // The icon's width on the screen picks the rendered file. Each try overwrites the text, so
        // after a timeout it holds the last difference seen, and after success it is empty.
        const bool same = WaitUntil(
            [&] { return (*why = Mismatch(Grab(at), Rendered(name, at.width()))).empty(); }, 5000);
        return same;
    }

    TrayOwner m_owner;
};

// The framework pieces under the tray icon, as the real backend gives them.
TEST_F(TrayQtTest, IconsAreSharedHandlesWithEveryRenderedSize) {
    const HICON idle = LoadIcon(res::IDI_IDLE);
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(LoadIcon(res::IDI_IDLE), idle) << "the same handle for the same id";
    std::vector<HICON> handles{idle};
    for (const UINT id :
         {res::IDI_APP, res::IDI_NEW_MAIL, res::IDI_CHECKING, res::IDI_NO_NEW_MAIL}) {
        const HICON icon = LoadIcon(id);
        ASSERT_NE(icon, nullptr) << id;
        // No earlier handle may equal this one, so each id has an icon of its own.
        EXPECT_EQ(std::count(handles.begin(), handles.end(), icon), 0) << id;
        handles.push_back(icon);
        QList<QSize> sizes = qt::IconOf(icon).availableSizes();
        // The nine sizes only have to be on offer; asking for the list draws nothing.
        for (const int size : {16, 20, 22, 24, 32, 48, 64, 128, 256})
            EXPECT_TRUE(sizes.contains(QSize(size, size))) << id << " at " << size;
    }
    EXPECT_EQ(LoadIcon(131), nullptr);
    EXPECT_EQ(LoadIcon(res::IDR_NEW_MAIL_WAVE), nullptr) << "a sound is no icon";
    EXPECT_TRUE(qt::IconOf(nullptr).isNull());
}

TEST_F(TrayQtTest, TheTrayMenuIsBuiltFromTheMenuTable) {
    EXPECT_EQ(afx::LoadMenu(999), nullptr);
    const HMENU hMenu = afx::LoadMenu(res::IDR_TRAY_MENU);
    ASSERT_NE(hMenu, nullptr);
    const HMENU hPopup = afx::GetSubMenu(hMenu, 0);
    ASSERT_NE(hPopup, nullptr);
    EXPECT_EQ(afx::GetSubMenu(hMenu, 1), nullptr);
    EXPECT_EQ(afx::GetSubMenu(hPopup, 0), nullptr) << "an item is no popup";
    EXPECT_EQ(afx::GetMenuItemID(hMenu, 0), static_cast<UINT>(-1)) << "a popup has no command";
    EXPECT_EQ(afx::GetMenuItemID(hPopup, 0), res::ID_SHOW_HIDE);
    EXPECT_EQ(afx::GetMenuItemID(hPopup, 1), res::ID_CHECK_NOW);
    EXPECT_EQ(afx::GetMenuItemID(hPopup, 2), res::ID_OPEN_MAIL);
    EXPECT_EQ(afx::GetMenuItemID(hPopup, 3), 0u) << "the separator";
    EXPECT_EQ(afx::GetMenuItemID(hPopup, 4), afx::IDOK);
    EXPECT_EQ(afx::GetMenuItemID(hPopup, 5), static_cast<UINT>(-1));

    QMenu* popup = qt::MenuOf(hPopup);
    ASSERT_NE(popup, nullptr);
    const auto actions = popup->actions();
    ASSERT_EQ(actions.size(), 5);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("&Show/Hide"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("&Check Now"));
    EXPECT_EQ(actions[2]->text(), QStringLiteral("Open &Mail"));
    EXPECT_TRUE(actions[3]->isSeparator());
    EXPECT_EQ(actions[4]->text(), QStringLiteral("&Exit"));

    // Greyed and enabled by command, also from the bar above the popup.
    EXPECT_EQ(afx::EnableMenuItem(hMenu, res::ID_OPEN_MAIL, afx::MF_BYCOMMAND | afx::MF_GRAYED),
              afx::MF_ENABLED);
    EXPECT_FALSE(actions[2]->isEnabled());
    EXPECT_TRUE(actions[1]->isEnabled());
    EXPECT_EQ(afx::EnableMenuItem(hPopup, res::ID_OPEN_MAIL, afx::MF_BYCOMMAND | afx::MF_ENABLED),
              afx::MF_GRAYED);
    EXPECT_TRUE(actions[2]->isEnabled());
    EXPECT_EQ(afx::EnableMenuItem(hPopup, 4242, afx::MF_BYCOMMAND | afx::MF_GRAYED),
              static_cast<UINT>(-1));
    EXPECT_FALSE(afx::SetMenuDefaultItem(hPopup, 3, TRUE)) << "a separator is no default";
    EXPECT_TRUE(afx::SetMenuDefaultItem(hPopup, 0, TRUE));
    EXPECT_EQ(popup->defaultAction(), actions[0]);
    EXPECT_TRUE(afx::SetMenuDefaultItem(hPopup, afx::IDOK, FALSE));
    EXPECT_EQ(popup->defaultAction(), actions[4]);

    EXPECT_FALSE(afx::TrackPopupMenu(hPopup, 0, 10, 10, 0, nullptr, nullptr))
        << "a popup needs an owner window";
    EXPECT_TRUE(afx::DestroyMenu(hMenu));
    EXPECT_EQ(qt::MenuOf(hPopup), nullptr) << "the popup went with its menu";
    EXPECT_EQ(afx::GetSubMenu(hMenu, 0), nullptr);
    EXPECT_FALSE(afx::DestroyMenu(hMenu));
}

TEST_F(TrayQtTest, TheShellAnswersAsThePlatformDoes) {
    NOTIFYICONDATA data{};
    data.cbSize = NOTIFYICONDATA_V1_SIZE;
    data.hWnd = m_owner.m_hWnd;
    data.uID = 7;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = res::WM_TRAY_NOTIFY;
    data.hIcon = LoadIcon(res::IDI_APP);
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, nullptr));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &data)) << "not added yet";
    EXPECT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &data)) << "that owner already has icon 7";
    // The same window with another id is a different icon: changing or removing number 8 must fail
    // although number 7 is there.
    NOTIFYICONDATA other = data;
    other.uID = 8;
    EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &other));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &other));
    data.uFlags = NIF_ICON;
    data.hIcon = LoadIcon(res::IDI_CHECKING);
    EXPECT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &data));
    data.uFlags = 0;
    EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, &data));
    // A second removal fails, which shows that the first one really forgot the icon.
    EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &data));

    TrayOwner gone;
    ASSERT_TRUE(gone.CreateEx("gone"));
    NOTIFYICONDATA orphan = data;
    // The handle is copied while the window still exists, so that the add below gets the handle of
    // a window that has gone.
    orphan.hWnd = gone.m_hWnd;
    gone.DestroyWindow();
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &orphan)) << "no window, no icon";
}

// Added, changed and removed: the tray host shows exactly the rendered images.
TEST_F(TrayQtTest, TheDockedIconShowsTheRenderedImagesUntilRemoved) {
    ASSERT_TRUE(Add());
    const auto at = WaitForDockedIcon();
    ASSERT_TRUE(at) << "the icon never docked";
    EXPECT_EQ(at->width(), at->height());
    std::string why;
    EXPECT_TRUE(ShowsImage(*at, "idle", &why)) << why;

    // The changes go through both overloads, first by resource id and then by handle.
    EXPECT_TRUE(m_owner.tray.ChangeIcon(static_cast<WORD>(res::IDI_NEW_MAIL)));
    EXPECT_TRUE(ShowsImage(*at, "new-mail", &why)) << why;
    // A check on the check itself: while the new-mail image is showing, a comparison with the idle
    // one must fail, or the matches in this test would prove nothing.
    EXPECT_FALSE(Mismatch(Grab(*at), Rendered("idle", at->width())).empty())
        << "the grab tells the images apart";
    EXPECT_TRUE(m_owner.tray.ChangeIcon(LoadIcon(res::IDI_NO_NEW_MAIL)));
    EXPECT_TRUE(ShowsImage(*at, "no-new-mail", &why)) << why;

    m_owner.tray.DeleteIcon();
    // The removal is confirmed from the tray host's side, which may take a moment to drop the
    // icon.
    EXPECT_TRUE(WaitUntil([] { return Docked().empty(); })) << "the icon stays in the tray";
    EXPECT_FALSE(m_owner.tray.ChangeIcon(static_cast<WORD>(res::IDI_IDLE)));
}

// The check cycle changes the image and then blocks its thread (the animation's
// pauses, the wait for the server): the change must show meanwhile, as the
// platform's shell shows it from a process of its own.
TEST_F(TrayQtTest, AChangeShowsAlsoWhileTheProgramThenBlocks) {
    ASSERT_TRUE(Add());
    const auto at = WaitForDockedIcon();
    ASSERT_TRUE(at);
    std::string why;
    // The first image must be on the screen before the change, so that docking and first drawing
    // are finished and only the change itself is left to show.
    ASSERT_TRUE(ShowsImage(*at, "idle", &why)) << why;

    EXPECT_TRUE(m_owner.tray.ChangeIcon(static_cast<WORD>(res::IDI_CHECKING)));
    // From here on this thread handles nothing until the look from outside ends.
    bool shown = false;
    // The look runs in a thread of its own while the main thread stands in join, handling no
    // events. It makes up to 30 tries with 100 ms after each failure, about 3 seconds and the time
    // of the grabs, and stops at the first match. The main thread reads the result only after
    // join, so the two never touch it at the same time.
    std::thread look([&] {
        const QImage expected = Rendered("checking", at->width());
        for (int attempt = 0; attempt < 30 && !shown; ++attempt) {
            shown = Mismatch(Grab(*at), expected).empty();
            if (!shown)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    look.join();
    EXPECT_TRUE(shown) << "the checking image appeared only once the program handled events";
}

// A right click on the docked icon opens one menu, the tray icon's own, at the
// pointer; choosing Exit sends IDOK to the owner, and WM_USER follows.
TEST_F(TrayQtTest, ARightClickShowsTheMenuWhoseExitReachesTheOwner) {
    ASSERT_TRUE(Add());
    const auto at = WaitForDockedIcon();
    ASSERT_TRUE(at);
    std::string why;
    ASSERT_TRUE(ShowsImage(*at, "idle", &why)) << why;

    struct Seen {
        int popups = -1;
        QStringList texts;
        QStringList greyed;
        bool defaultIsShowHide = false;
        QPoint corner;
        bool clickedExit = false;
        int ticksOpen = 0;
    } seen;
    QTimer watcher;
    watcher.setInterval(50);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible() || seen.clickedExit)
            return;
        if (++seen.ticksOpen < 3) // as a user would, once it is drawn
            return;
        seen.popups = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            seen.popups += qobject_cast<QMenu*>(widget) && widget->isVisible() ? 1 : 0;
        QAction* exitAction = nullptr;
        for (QAction* action : menu->actions()) {
            seen.texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
            if (!action->isEnabled())
                seen.greyed << action->text();
            if (action->text() == QStringLiteral("&Exit"))
                exitAction = action;
        }
        QAction* first = menu->actions().value(0);
        seen.defaultIsShowHide = first && menu->defaultAction() == first;
        seen.corner = menu->geometry().topLeft();
        if (const char* shot = std::getenv("MOBRIK_TRAY_MENU_SHOT"))
            Grab(menu->geometry().adjusted(-30, -30, 30, 30)).save(QString::fromUtf8(shot));
        if (!exitAction)
            return;
        seen.clickedExit = true;
        Click(1, menu->mapToGlobal(menu->actionGeometry(exitAction).center()));
    });
    watcher.start();

    QSystemTrayIcon* icon = qt::TrayIconOf(m_owner.m_hWnd, res::IDR_TRAY_MENU);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->contextMenu(), nullptr) << "Qt would show that one as well";
    m_owner.tray.EnableMenuItem(res::ID_OPEN_MAIL, FALSE);
    const QPoint center = at->center();
    Click(3, center);
    EXPECT_TRUE(WaitUntil([&] { return m_owner.Got(WM_USER, 0); }))
        << "the menu never closed after a choice";
    watcher.stop();

    EXPECT_EQ(seen.popups, 1) << "exactly one menu";
    EXPECT_EQ(seen.texts, (QStringList{"&Show/Hide", "&Check Now", "Open &Mail", "-", "&Exit"}));
    EXPECT_EQ(seen.greyed, (QStringList{"Open &Mail"})) << "greyed by its owner";
    EXPECT_TRUE(seen.defaultIsShowHide);
    EXPECT_LE((seen.corner - center).manhattanLength(), 4) << "the menu opens at the pointer";
    const std::vector<Received> expected{
        {res::WM_TRAY_NOTIFY, res::IDR_TRAY_MENU, WM_RBUTTONUP},
        {WM_COMMAND, afx::IDOK, 0},
        {WM_USER, 0, 0},
    };
    EXPECT_EQ(m_owner.received, expected);
}

// Qt closes the open popups a moment after a window of the program loses the focus
// (Hide and Check hides the focused form): a menu closed so, before the user did
// anything with it, opens again, and stays until the user chooses. One the user
// closes (Escape) stays closed.
TEST_F(TrayQtTest, AMenuTheWindowSystemClosedOpensAgainOnce) {
    ASSERT_TRUE(Add());
    const auto at = WaitForDockedIcon();
    ASSERT_TRUE(at);
    // Each time a menu shows: the first time it is closed, by the window system or
    // the user; a later time, its Exit is clicked, as a user would once it is drawn.
    class MenuShows : public QObject {
    public:
        bool byUser = false;
        int shown = 0;
        bool clickedExit = false;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override {
            auto* menu = qobject_cast<QMenu*>(watched);
            if (menu && event->type() == QEvent::Show) {
                const bool first = ++shown == 1;
                QTimer::singleShot(100, menu, [this, menu, first] { Act(menu, first); });
            }
            return QObject::eventFilter(watched, event);
        }

    private:
        void Act(QMenu* menu, bool first) {
            if (first && byUser) {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(menu, &escape);
            } else if (first) {
                menu->close(); // as Qt does at the loss of the focus
            } else {
                for (QAction* action : menu->actions())
                    if (action->text() == QStringLiteral("&Exit")) {
                        clickedExit = true;
                        Click(1, menu->mapToGlobal(menu->actionGeometry(action).center()));
                    }
            }
        }
    };
    for (const bool byUser : {false, true}) {
        SCOPED_TRACE(byUser ? "closed by the user" : "closed by the window system");
        m_owner.received.clear();
        MenuShows shows;
        shows.byUser = byUser;
        qApp->installEventFilter(&shows);
        Click(3, at->center());
        EXPECT_TRUE(WaitUntil([&] { return m_owner.Got(WM_USER, 0); })) << "the menu never closed";
        WaitUntil([] { return false; }, 300); // a menu that would open again, has by now
        qApp->removeEventFilter(&shows);
        EXPECT_EQ(shows.shown, byUser ? 1 : 2);
        EXPECT_EQ(shows.clickedExit, !byUser);
        EXPECT_EQ(m_owner.Got(WM_COMMAND, afx::IDOK), !byUser);
    }
}

TEST_F(TrayQtTest, ADoubleClickSendsShowHideWithoutAMenu) {
    ASSERT_TRUE(Add());
    const auto at = WaitForDockedIcon();
    ASSERT_TRUE(at);
    std::string why;
    ASSERT_TRUE(ShowsImage(*at, "idle", &why)) << why;

    bool menuShown = false;
    QTimer watcher;
    watcher.setInterval(20);
    // The flag stays set once a menu has been seen, so a menu that opens and closes again before
    // the end is still caught if it is there at a 20 ms tick.
    QObject::connect(&watcher, &QTimer::timeout,
                     [&] { menuShown = menuShown || QApplication::activePopupWidget(); });
    watcher.start();
    Click(1, at->center(), 2);
    EXPECT_TRUE(WaitUntil([&] { return m_owner.Got(WM_COMMAND, res::ID_SHOW_HIDE); }));
    WaitUntil([] { return false; }, 300); // anything else it would do, it does by now
    watcher.stop();
    EXPECT_FALSE(menuShown);
    // The first release arrives as an ordinary left button release, which brings no command. The
    // second click arrives as the double click, and that alone runs Show/Hide.
    const std::vector<Received> expected{
        {res::WM_TRAY_NOTIFY, res::IDR_TRAY_MENU, WM_LBUTTONUP},
        {res::WM_TRAY_NOTIFY, res::IDR_TRAY_MENU, WM_LBUTTONDBLCLK},
        {WM_COMMAND, res::ID_SHOW_HIDE, 0},
    };
    EXPECT_EQ(m_owner.received, expected);
}

// Run alone, in a process that has drawn no icon yet: an icon is decoded only at
// the sizes that are drawn, once, and every user of a handle shares one icon.
TEST(TrayQtDecodesTest, AnIconDecodesOnlyTheSizesDrawnAndOnlyOnce) {
    const int before = g_pngDecodes;
    const QIcon idle = qt::IconOf(LoadIcon(res::IDI_IDLE));
    EXPECT_EQ(qt::IconOf(LoadIcon(res::IDI_IDLE)).cacheKey(), idle.cacheKey()) << "one icon";
    EXPECT_EQ(idle.availableSizes().size(), 9);
    EXPECT_EQ(g_pngDecodes, before) << "nothing is decoded before it is drawn";

    TrayOwner owner;
    ASSERT_TRUE(owner.CreateEx("tray owner"));
    ASSERT_TRUE(owner.tray.AddIcon(&owner, res::WM_TRAY_NOTIFY, kFirstTip, LoadIcon(res::IDI_IDLE),
                                   res::IDR_TRAY_MENU));
    std::vector<DockedIcon> icons;
    ASSERT_TRUE(WaitUntil([&] { return (icons = Docked()).size() == 1; }));
    WaitUntil([] { return false; }, 300); // drawn by now
    // Counted before the screen is compared: the comparison decodes PNGs itself.
    const int docked = g_pngDecodes - before;
    EXPECT_TRUE(owner.tray.ChangeIcon(static_cast<WORD>(res::IDI_CHECKING)));
    EXPECT_TRUE(owner.tray.ChangeIcon(static_cast<WORD>(res::IDI_IDLE)));
    WaitUntil([] { return false; }, 300);
    const int changed = g_pngDecodes - before;

    const QRect at = icons[0].rect;
    std::string why;
    EXPECT_TRUE(WaitUntil(
        [&] { return (why = Mismatch(Grab(at), Rendered("idle", at.width()))).empty(); }, 5000))
        << why;
    QSystemTrayIcon* tray = qt::TrayIconOf(owner.m_hWnd, res::IDR_TRAY_MENU);
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->icon().cacheKey(), idle.cacheKey()) << "the tray shows the shared icon";
    EXPECT_EQ(docked, 1) << "the tray's " << at.width() << " pixels, and no other size";
    EXPECT_EQ(changed, docked + 1) << "the checking image once; idle not again";
    std::printf("PNG decodes: %d to dock the idle icon, %d with the checking one\n", docked,
                changed);
}

// Run alone, under with-trayer.sh --on-request: at login the tray host often
// starts after the programs that put icons into it.
TEST(TrayQtLateHostTest, TheIconDocksWhenATrayHostStartsAfterItWasAdded) {
    const QString request = qEnvironmentVariable("MOBRIK_TRAYER_REQUEST");
    const QString state = qEnvironmentVariable("MOBRIK_TRAYER_STATE");
    ASSERT_FALSE(request.isEmpty() || state.isEmpty()) << "needs with-trayer.sh --on-request";
    ASSERT_FALSE(QFile::exists(state)) << "the tray host runs already";

    TrayOwner owner;
    ASSERT_TRUE(owner.CreateEx("tray owner"));
    EXPECT_TRUE(owner.tray.AddIcon(&owner, res::WM_TRAY_NOTIFY, kFirstTip, LoadIcon(res::IDI_IDLE),
                                   res::IDR_TRAY_MENU))
        << "the icon waits for a tray host";
    WaitUntil([] { return false; }, 300);
    EXPECT_TRUE(owner.tray.ChangeIcon(static_cast<WORD>(res::IDI_CHECKING)));

    QFile(request).open(QIODevice::WriteOnly);
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(state); }, 20000));
    QFile stateFile(state);
    ASSERT_TRUE(stateFile.open(QIODevice::ReadOnly));
    ASSERT_EQ(stateFile.readAll().trimmed().toStdString(), "ready");

    std::vector<DockedIcon> icons;
    ASSERT_TRUE(WaitUntil([&] { return (icons = Docked()).size() == 1; }))
        << "the icon never docked in the late tray host";
    std::string why;
    const QRect at = icons[0].rect;
    EXPECT_TRUE(WaitUntil(
        [&] { return (why = Mismatch(Grab(at), Rendered("checking", at.width()))).empty(); }, 5000))
        << "it shows the image of the last change: " << why;
}

// Run alone, on a private session bus whose StatusNotifierItem host draws tray
// menus itself (KDE Plasma, or GNOME with its AppIndicator extension): the host
// gets the tray menu, a context request does not open the program's own too, and
// its left click runs the menu's first command.
TEST(TrayQtSniTest, AStatusNotifierHostGetsTheTrayMenuAndOnlyThatOneIsShown) {
    StatusNotifierWatcher watcher;
    ASSERT_TRUE(watcher.Start()) << "needs a session bus (dbus-run-session)";

    TrayOwner owner;
    ASSERT_TRUE(owner.CreateEx("tray owner"));
    ASSERT_TRUE(owner.tray.AddIcon(&owner, res::WM_TRAY_NOTIFY, kFirstTip, LoadIcon(res::IDI_IDLE),
                                   res::IDR_TRAY_MENU));
    EXPECT_TRUE(WaitUntil([&] { return !watcher.RegisteredStatusNotifierItems().isEmpty(); }))
        << "Qt did not put the icon on the StatusNotifierItem host";

    QSystemTrayIcon* icon = qt::TrayIconOf(owner.m_hWnd, res::IDR_TRAY_MENU);
    ASSERT_NE(icon, nullptr);
    QMenu* menu = icon->contextMenu();
    ASSERT_NE(menu, nullptr) << "the host has no menu to draw";
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(texts, (QStringList{"&Show/Hide", "&Check Now", "Open &Mail", "-", "&Exit"}));
    // Greyed in the host's menu at once, as its owner says.
    owner.tray.EnableMenuItem(res::ID_OPEN_MAIL, FALSE);
    EXPECT_FALSE(menu->actions().value(2)->isEnabled());
    owner.tray.EnableMenuItem(res::ID_OPEN_MAIL, TRUE);
    EXPECT_TRUE(menu->actions().value(2)->isEnabled());
    EXPECT_EQ(menu->defaultAction(), menu->actions().value(0)) << "Show/Hide is drawn bold";

    emit icon->activated(QSystemTrayIcon::Context);
    WaitUntil([] { return false; }, 300);
    EXPECT_TRUE(owner.received.empty()) << "the host shows its menu: no second one";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    menu->actions().value(4)->trigger(); // the user chooses Exit in the host's menu
    EXPECT_TRUE(WaitUntil([&] { return owner.Got(WM_COMMAND, afx::IDOK); }));

    emit icon->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(WaitUntil([&] { return owner.Got(WM_COMMAND, res::ID_SHOW_HIDE); }))
        << "a double click still runs Show/Hide through the tray icon";
    const std::vector<Received> expected{
        {WM_COMMAND, afx::IDOK, 0},
        {res::WM_TRAY_NOTIFY, res::IDR_TRAY_MENU, WM_LBUTTONDBLCLK},
        {WM_COMMAND, res::ID_SHOW_HIDE, 0},
    };
    EXPECT_EQ(owner.received, expected);

    // The host's own clicks, over the bus: a left click ("Activate") is such a
    // host's double-click and runs Show/Hide; its context request and middle
    // click show nothing of the program's.
    owner.received.clear();
    watcher.Click(QStringLiteral("ContextMenu"));
    watcher.Click(QStringLiteral("SecondaryActivate"));
    watcher.Click(QStringLiteral("Activate"));
    EXPECT_TRUE(WaitUntil([&] { return owner.Got(WM_COMMAND, res::ID_SHOW_HIDE); }))
        << "a left click on the host did nothing";
    WaitUntil([] { return false; }, 300);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    const std::vector<Received> clicked{
        {res::WM_TRAY_NOTIFY, res::IDR_TRAY_MENU, WM_MBUTTONUP},
        {res::WM_TRAY_NOTIFY, res::IDR_TRAY_MENU, WM_LBUTTONDBLCLK},
        {WM_COMMAND, res::ID_SHOW_HIDE, 0},
    };
    EXPECT_EQ(owner.received, clicked);

    // A double-click on the host comes as two "Activate": one Show/Hide, or the
    // second would hide the window the first showed. One after the double-click
    // time is a click of its own.
    const int interval = QApplication::doubleClickInterval();
    const auto showHides = [&] {
        return std::count(owner.received.begin(), owner.received.end(),
                          Received{WM_COMMAND, res::ID_SHOW_HIDE, 0});
    };
    WaitUntil([] { return false; }, interval + 100);
    owner.received.clear();
    watcher.Click(QStringLiteral("Activate"));
    watcher.Click(QStringLiteral("Activate"));
    EXPECT_TRUE(WaitUntil([&] { return showHides() == 1; }));
    WaitUntil([] { return false; }, interval + 100);
    EXPECT_EQ(showHides(), 1) << "the double-click's second Activate toggled the window back";
    watcher.Click(QStringLiteral("Activate"));
    EXPECT_TRUE(WaitUntil([&] { return showHides() == 2; }))
        << "an Activate after the double-click time was dropped";

    owner.tray.DeleteIcon();
    EXPECT_EQ(qt::TrayIconOf(owner.m_hWnd, res::IDR_TRAY_MENU), nullptr);
}

} // namespace

int main(int argc, char** argv) {
    // The application object has to exist before any test creates a window, menu or tray icon, and
    // it must outlive them all, so it is made first and lives until main returns.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
