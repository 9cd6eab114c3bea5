// Modal message boxes. CWnd::MessageBox is declared with the window (Wnd.h).
#pragma once

#include "framework/Messages.h"
#include "framework/Types.h"

namespace afx {

// A modal box owned by the application's main window (shown also while that
// window is hidden), captioned with the application name, with the icon and
// buttons of nType. Returns the button chosen: IDOK for the one OK button.
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_ICONEXCLAMATION);
// The same with the string table's text nIDPrompt.
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_ICONEXCLAMATION);

} // namespace afx
