// The Win32 side of the tray tests under Wine: the message pump, the driver of
// the tray host (a Unix program that Wine starts) and what an open popup menu
// shows. Kept apart from the tests, which see the framework's names only.
#pragma once

#include "framework/Types.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace traytest {

// Handles the thread's messages until done() holds; false after timeoutMs.
bool WaitUntil(const std::function<bool()>& done, unsigned timeoutMs = 15000);

// Runs tray-driver.sh (MOBRIK_TRAY_DRIVER). Its output comes back through files
// in a folder that both sides see: /tmp is Z:\tmp in every Wine prefix.
class Driver {
public:
    Driver();
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Waits for the command while the thread keeps handling its messages (or,
    // with pump false, handles nothing meanwhile); fails the test and returns
    // nothing when the command fails.
    std::optional<std::string> Run(const std::string& arguments, bool pump = true);
    // Starts the command and returns at once (from inside a menu's loop).
    bool Launch(const std::string& arguments);

private:
    bool Start(const std::string& arguments, bool report);
    std::string m_unixDir;
    std::string m_windowsDir;
};

struct Rect {
    int x, y, width, height;
};

// The icons docked in the tray host, in screen coordinates.
std::vector<Rect> Docked(Driver& driver);
// What the screen shows there: how many colours, and a hash of the pixels that
// tells two images apart. Empty when the screen could not be read.
struct Look {
    int colours = 0;
    std::string signature;
    bool operator==(const Look&) const = default;
};
Look LookAt(Driver& driver, const Rect& at, bool pump = true);

// The mean red, green and blue of the screen there (0 to 255): the icon's images
// differ by colour (the new-mail disc is green, the checking arrow blue).
struct Tint {
    int red = 0, green = 0, blue = 0;
};
Tint TintAt(Driver& driver, const Rect& at);
// The screen's pixels there, red, green and blue, top row first; empty when the
// screen could not be read.
std::string PixelsAt(Driver& driver, const Rect& at);

// What a restarting shell does to the program: it forgets every icon, then
// broadcasts "TaskbarCreated" to the top-level windows.
void ShellForgets(afx::HWND owner, afx::UINT id);
void BroadcastTaskbarCreated();

// The width of an icon's image, and the platform's standard icon width.
int IconWidth(afx::HICON icon);
int StandardIconWidth();

// While alive, watches for an open popup menu (its loop runs the timer), notes
// what it shows and clicks its item at position item from outside, once.
struct MenuSeen {
    int items = 0;
    std::string first;
    std::string last;
    int defaultItem = -2;
    std::vector<std::string> greyed; // the items shown greyed
    bool clicked = false;
};

class MenuClicker {
public:
    MenuClicker(Driver& driver, int item);
    ~MenuClicker();
    MenuClicker(const MenuClicker&) = delete;
    MenuClicker& operator=(const MenuClicker&) = delete;
    const MenuSeen& Seen() const { return m_seen; }
    // One look at the screen, from the timer.
    static void Watch();

private:
    Driver& m_driver;
    int m_item;
    MenuSeen m_seen;
    afx::UINT_PTR m_timer;
};

} // namespace traytest
