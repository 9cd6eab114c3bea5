// Painting the picture of a minimized window.
//
// Linked, not chosen at run time: every function declared here is defined by afx_Paint
// (framework/<backend>/Paint.cpp) in the program and again by fake_Paint
// (tests/fakes/FakePaint.cpp) in the tests that link the fake in its place.
#pragma once

#include "framework/Wnd.h"

namespace afx {

constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;

// A paint context for one paint request, released when it goes out of scope.
class CPaintDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC();
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;

    // The context's handle, as a message parameter.
    WPARAM GetSafeHdc() const { return m_hDC; }
    BOOL DrawIcon(int x, int y, HICON hIcon);

private:
    WPARAM m_hDC = 0;
    // The backend's own state of the request until its release (Win32: the window
    // and its paint structure).
    void* m_paint = nullptr;
};

int GetSystemMetrics(int nIndex);
BOOL GetClientRect(HWND hWnd, RECT* lpRect);

} // namespace afx
