// The Windows notification backend on Wine's shell: the balloon of a tray icon docked
// in a real XEmbed tray host (trayer under Xvfb). Wine draws a balloon as a tooltip
// window of its shell's process, whose text WM_GETTEXT gives.
#include "framework/Icon.h"
#include "framework/Notify.h"
#include "framework/Shell.h"
#include "res/Resource.h"

#include "framework/win32/Win32.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Polls done() about every 20 ms and returns true as soon as it holds. The condition is tested
// before the clock, so one that already holds returns at once, even with a timeout of 0.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = ::GetTickCount();
    while (!done()) {
        // The unsigned difference stays right when GetTickCount wraps round to zero between the
        // two readings.
        if (::GetTickCount() - start > timeoutMs)
            return false;
        // The test's window belongs to this thread, so its messages have to be dispatched here
        // while the test waits.
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageA(&msg);
        ::Sleep(20);
    }
    return true;
}

// Callback for EnumWindows; lParam is the address of the vector in ShownBalloons. It returns TRUE
// on both paths, because FALSE would end the enumeration before the remaining windows were seen.
BOOL CALLBACK CollectBalloon(::HWND hWnd, LPARAM lParam) {
    char className[64] = {};
    ::GetClassNameA(hWnd, className, sizeof className);
    // A tooltip window can exist while hidden, so the class alone does not show that a balloon is
    // on the screen.
    if (std::string(className) != TOOLTIPS_CLASSA || !::IsWindowVisible(hWnd))
        return TRUE;
    // The buffer starts zeroed: if the window does not answer within 2 s, the text stays empty and
    // the window is left out.
    char text[300] = {};
    DWORD_PTR copied = 0;
    ::SendMessageTimeoutA(hWnd, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                          SMTO_ABORTIFHUNG, 2000, &copied);
    if (text[0])
        reinterpret_cast<std::vector<std::string>*>(lParam)->push_back(text);
    return TRUE;
}

// The texts of the balloons on the screen.
std::vector<std::string> ShownBalloons() {
    // EnumWindows returns after the last callback, so handing out the address of a local is sound.
    std::vector<std::string> texts;
    ::EnumWindows(CollectBalloon, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

// For failure messages: the texts "a" and "b" give "[a] [b] ", an empty list gives "none".
std::string Describe(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& text : texts)
        all += "[" + text + "] ";
    return all.empty() ? "none" : all;
}

class NotifyWin32 : public testing::Test {
protected:
    void SetUp() override {
        // When both tests run in one process, the second registration fails because the class
        // exists. The result is ignored, and CreateWindowA finds the first one.
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = ::DefWindowProcA;
        windowClass.hInstance = ::GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "MobrikNotifyTest";
        ::RegisterClassA(&windowClass);
        m_window = ::CreateWindowA("MobrikNotifyTest", "Mobrik?", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                                   100, nullptr, nullptr, windowClass.hInstance, nullptr);
        ASSERT_NE(m_window, nullptr);
        // The icon as the tray icon adds it: the first version's size.
        afx::NOTIFYICONDATA data{};
        data.cbSize = afx::NOTIFYICONDATA_V1_SIZE;
        data.hWnd = m_window;
        // Window and id together name the icon; Show has to pass the same pair to reach it.
        data.uID = res::IDR_TRAY_MENU;
        data.uFlags = afx::NIF_MESSAGE | afx::NIF_ICON | afx::NIF_TIP;
        data.uCallbackMessage = res::WM_TRAY_NOTIFY;
        data.hIcon = afx::LoadIcon(res::IDI_IDLE);
        std::strcpy(data.szTip, "Mobrik?");
        ASSERT_TRUE(afx::Shell_NotifyIcon(afx::NIM_ADD, &data)) << "no tray";
        // Set after the icon was really added: TearDown also runs when SetUp fails half-way.
        m_added = true;
    }
    void TearDown() override {
        RemoveIcon();
        if (m_window)
            ::DestroyWindow(m_window);
    }
    void RemoveIcon() {
        // Makes a second call harmless: one test removes the icon itself, and TearDown then calls
        // this again.
        if (!m_added)
            return;
        afx::NOTIFYICONDATA data{};
        data.cbSize = afx::NOTIFYICONDATA_V1_SIZE;
        data.hWnd = m_window;
        data.uID = res::IDR_TRAY_MENU;
        afx::Shell_NotifyIcon(afx::NIM_DELETE, &data);
        m_added = false;
    }

    afx::BOOL Show(afx::UINT uID, const char* text) {
        return afx::ShowNotification(m_window, uID, afx::LoadIcon(res::IDI_APP), "Mobrik?", text);
    }

    ::HWND m_window = nullptr;
    bool m_added = false;
};

TEST_F(NotifyWin32, TheTrayIconsBalloonShowsTheTextAndTheNextOneReplacesIt) {
    ASSERT_TRUE(Show(res::IDR_TRAY_MENU, "1 new message(s) on 127.0.0.1"));
    std::vector<std::string> shown;
    EXPECT_TRUE(WaitUntil(
        [&] {
            shown = ShownBalloons();
            // Comparing the whole list asks for exactly one balloon with this text, not just for
            // its presence.
            return shown == std::vector<std::string>{"1 new message(s) on 127.0.0.1"};
        },
        10000))
        << "balloons shown: " << Describe(shown);

    ASSERT_TRUE(Show(res::IDR_TRAY_MENU, "3 new message(s) on 127.0.0.1"));
    EXPECT_TRUE(WaitUntil(
        [&] {
            shown = ShownBalloons();
            // While the old balloon is still up, the list differs and the wait goes on.
            return shown == std::vector<std::string>{"3 new message(s) on 127.0.0.1"};
        },
        10000))
        << "one balloon, the newer; shown: " << Describe(shown);
}

TEST_F(NotifyWin32, WithoutTheTrayIconTheShellRefusesAndShowsNothing) {
    // The window is right, but SetUp added no icon with this id.
    EXPECT_FALSE(Show(res::IDR_TRAY_MENU + 1, "1 new message(s) on 127.0.0.1"))
        << "no icon of that id";
    RemoveIcon();
    EXPECT_FALSE(Show(res::IDR_TRAY_MENU, "2 new message(s) on 127.0.0.1")) << "the icon is gone";
    EXPECT_TRUE(ShownBalloons().empty()) << Describe(ShownBalloons());
}

} // namespace
