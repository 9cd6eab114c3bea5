// Modal message boxes. CWnd::MessageBox is declared with the window (Wnd.h).
#pragma once

#include "framework/Types.h"

namespace afx {

// A modal box owned by the application's main window, captioned with the
// application name, with the icon and buttons of nType. Returns the button.
int AfxMessageBox(LPCTSTR lpszText, UINT nType = 0x00000030 /* MB_ICONEXCLAMATION */);

} // namespace afx
