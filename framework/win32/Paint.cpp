/*
 * Ties one paint cycle to a CPaintDC's lifetime: the constructor calls BeginPaint, the destructor
 * EndPaint, and DrawIcon draws in between. The free functions forward to the system.
 */
#include "framework/Paint.h"

#include "framework/win32/Win32.h"

namespace afx {

namespace {

struct Paint {
    ::HWND hWnd;
    PAINTSTRUCT ps;
};

} // namespace

CPaintDC::CPaintDC(CWnd* pWnd) {
    // EndPaint needs the same window and PAINTSTRUCT, so both stay on the heap until the
    // destructor.
    auto* paint = new Paint{pWnd->m_hWnd, {}};
    m_hDC = reinterpret_cast<WPARAM>(::BeginPaint(paint->hWnd, &paint->ps));
    m_paint = paint;
}

CPaintDC::~CPaintDC() {
    auto* paint = static_cast<Paint*>(m_paint);
    ::EndPaint(paint->hWnd, &paint->ps);
    delete paint;
}

BOOL CPaintDC::DrawIcon(int x, int y, HICON hIcon) {
    return ::DrawIcon(reinterpret_cast<HDC>(m_hDC), x, y, hIcon);
}

int GetSystemMetrics(int nIndex) {
    return ::GetSystemMetrics(nIndex);
}

BOOL GetClientRect(HWND hWnd, RECT* lpRect) {
    static_assert(sizeof(RECT) == sizeof(::RECT));
    return ::GetClientRect(hWnd, reinterpret_cast<::RECT*>(lpRect));
}

} // namespace afx
