/*
 * Serves sizes from a settable state and logs painting calls; a CPaintDC logs BeginPaint when
 * created and EndPaint when destroyed, so drawings made through it fall between the two.
 */
#include "tests/fakes/FakePaint.h"

#include "tests/fakes/EventLog.h"

#include <string>

namespace fake {

PaintState& Paint() {
    static PaintState state;
    return state;
}

const ResetWithAll kResetPaint([] { Paint() = PaintState{}; });

} // namespace fake

namespace afx {

CPaintDC::CPaintDC(CWnd* pWnd) : m_pWnd(pWnd), m_hDC(0xDC) {
    fake::Record("BeginPaint");
}

CPaintDC::~CPaintDC() {
    fake::Record("EndPaint");
}

BOOL CPaintDC::DrawIcon(int x, int y, HICON hIcon) {
    // The handle is logged as a number, so tests can compare it with IconHandle(id).
    fake::Record("DrawIcon",
                 {x, y, static_cast<long long>(reinterpret_cast<std::uintptr_t>(hIcon))});
    return TRUE;
}

int GetSystemMetrics(int nIndex) {
    if (nIndex == SM_CXICON)
        return fake::Paint().iconWidth;
    if (nIndex == SM_CYICON)
        return fake::Paint().iconHeight;
    return 0;
}

BOOL GetClientRect(HWND /*hWnd*/, RECT* lpRect) {
    *lpRect = fake::Paint().client;
    return TRUE;
}

} // namespace afx
