/*
 * Ties BeginPaint and EndPaint to an object's lifetime: the constructor allocates the PAINTSTRUCT,
 * and the destructor passes it to EndPaint and frees it, so the CWnd must outlive the object. The
 * free functions forward to Win32.
 */
#include "framework/Paint.h"

#include "framework/win32/Win32.h"

namespace afx {

CPaintDC::CPaintDC(CWnd* pWnd) : m_pWnd(pWnd) {
    auto* paint = new PAINTSTRUCT{};
    m_hDC = reinterpret_cast<WPARAM>(::BeginPaint(pWnd->m_hWnd, paint));
    m_paint = paint;
}

CPaintDC::~CPaintDC() {
    auto* paint = static_cast<PAINTSTRUCT*>(m_paint);
    ::EndPaint(m_pWnd->m_hWnd, paint);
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
