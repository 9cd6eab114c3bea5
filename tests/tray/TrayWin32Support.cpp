/*
 * Drives a tray host from Win32 tests by running shell commands and by inspecting menus from a
 * timer. A command goes through Driver::Run, which starts bash, waits for an exit-code file and
 * hands back the captured output; the helpers for icons, colours and pixels turn that text into
 * values. WaitUntil is the shared wait loop, and the messages it dispatches include the timer
 * ticks that let MenuClicker look at an open menu. MenuClicker reaches its instance through one
 * global pointer, so one can be alive at a time.
 */
#include "tests/tray/TrayWin32Support.h"

#include "framework/win32/Win32.h"

#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace traytest {

namespace {

bool Exists(const std::string& path) {
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A file that cannot be opened reads as an empty string.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

MenuClicker* g_clicker = nullptr;

void CALLBACK OnWatchTimer(::HWND, UINT, UINT_PTR, DWORD) {
    // A WM_TIMER already queued when the timer is killed can still be dispatched, so the pointer
    // may be null here.
    if (g_clicker)
        MenuClicker::Watch();
}

} // namespace

// The condition is tested before the clock, so it gets one try even with a timeout of 0. The
// unsigned subtraction stays right when the tick count wraps. A slow done() can overrun the limit,
// as time is checked only between calls.
bool WaitUntil(const std::function<bool()>& done, unsigned timeoutMs) {
    const DWORD start = ::GetTickCount();
    while (!done()) {
        if (::GetTickCount() - start > timeoutMs)
            return false;
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        ::Sleep(10);
    }
    return true;
}

Driver::Driver() {
    // The process id keeps test programs running side by side out of each other's folder.
    const std::string name = "mobrik-tray-wine-" + std::to_string(::GetCurrentProcessId());
    m_unixDir = "/tmp/" + name;
    m_windowsDir = "Z:\\tmp\\" + name;
    ::CreateDirectoryA(m_windowsDir.c_str(), nullptr);
}

Driver::~Driver() {
    // The search also yields "." and "..", on which DeleteFileA simply fails. The files must go
    // first, because RemoveDirectoryA removes only an empty folder.
    WIN32_FIND_DATAA found;
    const HANDLE search = ::FindFirstFileA((m_windowsDir + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do
            ::DeleteFileA((m_windowsDir + "\\" + found.cFileName).c_str());
        while (::FindNextFileA(search, &found));
        ::FindClose(search);
    }
    ::RemoveDirectoryA(m_windowsDir.c_str());
}

std::optional<std::string> Driver::Run(const std::string& arguments, bool pump) {
    // An rc left by the previous command would make this one look finished at once.
    for (const char* file : {"out", "err", "rc"})
        ::DeleteFileA((m_windowsDir + "\\" + file).c_str());
    if (!Start(arguments, true))
        return std::nullopt;
    const std::string rc = m_windowsDir + "\\rc";
    bool finished = false;
    if (pump) {
        finished = WaitUntil([&] { return Exists(rc); }, 20000);
    } else {
        // Sleeps without dispatching anything, so the caller's windows stay as unresponsive as in
        // a blocked thread. The limit counts sleeps, 2000 of 10 ms, not the time spent between
        // them.
        for (int waited = 0; waited < 20000 && !(finished = Exists(rc)); waited += 10)
            ::Sleep(10);
    }
    if (!finished) {
        ADD_FAILURE() << "tray-driver.sh " << arguments << " did not finish";
        return std::nullopt;
    }
    if (std::atoi(Read(rc).c_str()) != 0) {
        ADD_FAILURE() << "tray-driver.sh " << arguments << ": " << Read(m_windowsDir + "\\err");
        return std::nullopt;
    }
    return Read(m_windowsDir + "\\out");
}

bool Driver::Launch(const std::string& arguments) {
    return Start(arguments, false);
}

// True means that bash was started; a failure of the driver script itself shows only in the rc
// file. The arguments go in unquoted, so bash splits "click 1 160 45" into four words.
bool Driver::Start(const std::string& arguments, bool report) {
    const char* driver = std::getenv("MOBRIK_TRAY_DRIVER");
    if (!driver) {
        ADD_FAILURE() << "MOBRIK_TRAY_DRIVER is not set";
        return false;
    }
    const std::string& u = m_unixDir;
    std::string script = "bash '" + std::string(driver) + "' " + arguments;
    // The exit code is written to rc.tmp and then renamed, so rc never exists half-written and
    // both output files are complete once it appears.
    if (report)
        script += " >'" + u + "/out' 2>'" + u + "/err'; echo $? >'" + u + "/rc.tmp'; mv '" + u +
                  "/rc.tmp' '" + u + "/rc'";
    else
        script += " >/dev/null 2>&1";
    // Wine runs a Unix program named by its Unix path.
    std::string commandLine = "/bin/bash -c \"" + script + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process)) {
        ADD_FAILURE() << "cannot start the driver: error " << ::GetLastError();
        return false;
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return true;
}

std::vector<Rect> Docked(Driver& driver) {
    std::vector<Rect> icons;
    const auto out = driver.Run("icons");
    if (!out)
        return icons;
    std::istringstream lines(*out);
    std::string window;
    Rect rect{};
    // Each line holds a window and four numbers; the window is read only to get to the numbers.
    while (lines >> window >> rect.x >> rect.y >> rect.width >> rect.height)
        icons.push_back(rect);
    return icons;
}

Look LookAt(Driver& driver, const Rect& at, bool pump) {
    Look look;
    const auto out = driver.Run("look " + std::to_string(at.x) + " " + std::to_string(at.y) + " " +
                                    std::to_string(at.width) + " " + std::to_string(at.height),
                                pump);
    if (out) {
        std::istringstream fields(*out);
        fields >> look.colours >> look.signature;
    }
    return look;
}

Tint TintAt(Driver& driver, const Rect& at) {
    Tint tint;
    const auto out = driver.Run("tint " + std::to_string(at.x) + " " + std::to_string(at.y) + " " +
                                std::to_string(at.width) + " " + std::to_string(at.height));
    if (out) {
        std::istringstream fields(*out);
        fields >> tint.red >> tint.green >> tint.blue;
    }
    return tint;
}

std::string PixelsAt(Driver& driver, const Rect& at) {
    const auto out = driver.Run("pixels " + std::to_string(at.x) + " " + std::to_string(at.y) +
                                " " + std::to_string(at.width) + " " + std::to_string(at.height));
    // Three bytes per pixel: a 24 by 24 area must give 1728 bytes. Callers index into the result
    // by position, so output of another size counts as unreadable.
    if (!out || out->size() != std::size_t(at.width) * std::size_t(at.height) * 3)
        return {};
    return *out;
}

// Goes straight to the shell, so the CTrayIcon that added the icon still believes it is there.
void ShellForgets(afx::HWND owner, afx::UINT id) {
    NOTIFYICONDATAA nid{};
    nid.cbSize = NOTIFYICONDATAA_V1_SIZE;
    nid.hWnd = owner;
    nid.uID = id;
    ::Shell_NotifyIconA(NIM_DELETE, &nid);
}

void BroadcastTaskbarCreated() {
    // As the shell sends it: the windows of this thread handle it before the call returns.
    ::SendNotifyMessageA(HWND_BROADCAST, ::RegisterWindowMessageA("TaskbarCreated"), 0, 0);
}

int IconWidth(afx::HICON icon) {
    ICONINFO info{};
    // GetIconInfo creates bitmaps that the caller must delete. A monochrome icon has no colour
    // bitmap, and its mask then supplies the width.
    if (!::GetIconInfo(icon, &info))
        return 0;
    BITMAP bitmap{};
    ::GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    if (info.hbmColor)
        ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    return bitmap.bmWidth;
}

int StandardIconWidth() {
    return ::GetSystemMetrics(SM_CXICON);
}

MenuClicker::MenuClicker(Driver& driver, int item) : m_driver(driver), m_item(item), m_timer(0) {
    g_clicker = this;
    // Without a window the system chooses the timer's id, which KillTimer needs later.
    m_timer = ::SetTimer(nullptr, 0, 100, &OnWatchTimer);
}

MenuClicker::~MenuClicker() {
    ::KillTimer(nullptr, m_timer);
    g_clicker = nullptr;
}

// Runs on each tick until the click is sent. A tick that finds no visible menu, or no rectangle
// for the item, leaves the work to the next one.
void MenuClicker::Watch() {
    MenuClicker& self = *g_clicker;
    MenuSeen& seen = self.m_seen;
    if (seen.clicked)
        return;
    ::HWND menuWindow = ::FindWindowA("#32768", nullptr);
    if (!menuWindow || !::IsWindowVisible(menuWindow))
        return;
    const auto hMenu = reinterpret_cast<::HMENU>(::SendMessageA(menuWindow, MN_GETHMENU, 0, 0));
    if (!hMenu)
        return;
    seen.items = ::GetMenuItemCount(hMenu);
    char text[64] = {};
    ::GetMenuStringA(hMenu, 0, text, sizeof text, MF_BYPOSITION);
    seen.first = text;
    // Cleared so that a failed read gives an empty text, not the previous item's.
    text[0] = '\0';
    ::GetMenuStringA(hMenu, static_cast<UINT>(seen.items - 1), text, sizeof text, MF_BYPOSITION);
    seen.last = text;
    // Asked by position: -1 means the menu has no default item, while the initial -2 means no menu
    // was read.
    seen.defaultItem = static_cast<int>(::GetMenuDefaultItem(hMenu, TRUE, 0));
    seen.greyed.clear();
    for (int i = 0; i < seen.items; ++i) {
        const UINT state = ::GetMenuState(hMenu, static_cast<UINT>(i), MF_BYPOSITION);
        if ((state & MF_SEPARATOR) || !(state & MF_GRAYED))
            continue;
        text[0] = '\0';
        ::GetMenuStringA(hMenu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        seen.greyed.emplace_back(text);
    }
    ::RECT item{};
    if (!::GetMenuItemRect(nullptr, hMenu, static_cast<UINT>(self.m_item), &item))
        return;
    // Set before the launch so that later ticks cannot click again. Launch does not wait, which
    // lets the menu's own loop go on and receive the click. The target is the item's centre: edges
    // at 100 and 220 give x = 160.
    seen.clicked = true;
    self.m_driver.Launch("click 1 " + std::to_string((item.left + item.right) / 2) + " " +
                         std::to_string((item.top + item.bottom) / 2));
}

} // namespace traytest
