// A window of the program and the messages it receives.
//
// Linked, not chosen at run time: the window's calls into the platform (CreateEx,
// DestroyWindow, ShowWindow and the other members the backend gives, and the free
// functions below) are defined by afx_Wnd's backend share (framework/<backend>/Wnd.cpp)
// in the program and again by fake_Wnd (tests/fakes/FakeWnd.cpp) in the tests that link
// the fake in its place; the message routing (framework/Wnd.cpp) is the same in both.
// SetTimer, KillTimer and MessageBox belong to concerns of their own: see there.
#pragma once

#include "framework/Messages.h"
#include "framework/String.h"
#include "framework/Types.h"

namespace afx {

class CWnd {
public:
    CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
    virtual ~CWnd();

    HWND m_hWnd = nullptr;

    HWND GetSafeHwnd() const { return m_hWnd; }
    // The object attached to a window of this program, or null.
    static CWnd* FromHandle(HWND hWnd);

    // Every message of the window comes here. The base hands it to Default().
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The platform's default handling of the message being handled now.
    LRESULT Default();

    // A plain hidden top-level window attached to this object (an owner for
    // notifications). False when the platform refuses.
    BOOL CreateEx(LPCTSTR caption);
    BOOL DestroyWindow();

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Nonzero when the window was visible before the call.
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    BOOL SetForegroundWindow();

    // Timers: ticks arrive as WM_TIMER with the id; at most one waits per timer.
    // Three definitions, one linked: afx_Timer's (framework/Timer.cpp) in the program,
    // fake_Timer's (tests/fakes/FakeTimer.cpp) in the tests on fakes, and
    // test_minute_Timer's (tests/test_minute: a shorter minute) in the end-to-end
    // tests' copy of the program.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void* lpfnTimer);
    BOOL KillTimer(UINT_PTR nIDEvent);

    // A modal box owned by this window; shown also while the window is hidden.
    // Defined with the message boxes (framework/MessageBox.h).
    int MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption = nullptr, UINT nType = MB_OK);

    // Backends deliver each message through here, so that Default() knows it.
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

protected:
    // The backend's default handling of one message.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

private:
    struct CurrentMessage {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    CurrentMessage m_current{};
};

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL IsWindow(HWND hWnd);
BOOL SetForegroundWindow(HWND hWnd);
BOOL GetCursorPos(POINT* point);

} // namespace afx
