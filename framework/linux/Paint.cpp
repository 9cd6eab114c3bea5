#include "framework/Paint.h"

#include "framework/linux/QtWindow.h"

#include <QWidget>

namespace afx {

// X11 and Wayland never show a minimized window's content, so its picture is
// never asked for: the context exists for the handler's sake and draws nothing.
CPaintDC::CPaintDC(CWnd* /*pWnd*/) {}

CPaintDC::~CPaintDC() = default;

BOOL CPaintDC::DrawIcon(int /*x*/, int /*y*/, HICON hIcon) {
    return hIcon ? TRUE : FALSE;
}

int GetSystemMetrics(int nIndex) {
    return nIndex == SM_CXICON || nIndex == SM_CYICON ? 32 : 0;
}

BOOL GetClientRect(HWND hWnd, RECT* lpRect) {
    const QWidget* widget = qt::WidgetOf(hWnd);
    if (!widget || !lpRect)
        return FALSE;
    *lpRect = RECT{0, 0, widget->width(), widget->height()};
    return TRUE;
}

} // namespace afx
