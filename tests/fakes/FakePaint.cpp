/*
 * Logs the start, drawings and end of painting, and answers size questions from a shared
 * PaintState. The paint object's lifetime brackets the drawing in the log.
 */
#include "tests/fakes/FakePaint.h"

#include "tests/fakes/EventLog.h"

#include <cstdint>
#include <string>

namespace fake {

PaintState& Paint() {
    static PaintState state;
    return state;
}

const ResetWithAll kResetPaint([] { Paint() = PaintState{}; });

} // namespace fake

namespace afx {

namespace {

long long HandleOf(const CWnd* wnd) {
    return static_cast<long long>(reinterpret_cast<std::uintptr_t>(wnd->m_hWnd));
}

} // namespace

// The fake's state of the request is the window painted: its end is logged with it.
CPaintDC::CPaintDC(CWnd* pWnd) : m_hDC(0xDC), m_paint(pWnd) {
    fake::Record("BeginPaint", {HandleOf(pWnd)}, {}, false, "BeginPaint");
}

CPaintDC::~CPaintDC() {
    // The handle is read from the window again here, so the window object must outlive the paint
    // object.
    fake::Record("EndPaint", {HandleOf(static_cast<const CWnd*>(m_paint))}, {}, false, "EndPaint");
}

BOOL CPaintDC::DrawIcon(int x, int y, HICON hIcon) {
    fake::Record("DrawIcon",
                 {x, y, static_cast<long long>(reinterpret_cast<std::uintptr_t>(hIcon))});
    return TRUE;
}

int GetSystemMetrics(int nIndex) {
    if (nIndex == SM_CXICON)
        return fake::Paint().iconWidth;
    if (nIndex == SM_CYICON)
        return fake::Paint().iconHeight;
    // Only the two icon sizes are known; other metrics answer 0.
    return 0;
}

BOOL GetClientRect(HWND /*hWnd*/, RECT* lpRect) {
    *lpRect = fake::Paint().client;
    return TRUE;
}

} // namespace afx
