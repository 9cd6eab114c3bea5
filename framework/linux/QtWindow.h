// How the Qt backend gives widgets window handles. Internal to framework/qt.
#pragma once

#include "framework/Wnd.h"

class QWidget;

namespace afx::qt {

// A new handle for widget, attached to wnd (wnd->m_hWnd is set). Handles are
// never reused, so a stale one never names a later window.
HWND Attach(CWnd* wnd, QWidget* widget);
// The handle ends: IsWindow is false for it from now on; wnd->m_hWnd is cleared.
void Detach(CWnd* wnd);
QWidget* WidgetOf(HWND hWnd);

} // namespace afx::qt
