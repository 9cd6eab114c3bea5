// Modal message boxes. CWnd::MessageBox is declared with the window (Wnd.h).
//
// Linked, not chosen at run time: AfxMessageBox and CWnd::MessageBox (Wnd.h) are
// defined by afx_MessageBox's backend share (framework/<backend>/MessageBox.cpp) in the
// program and again by fake_MessageBox (tests/fakes/FakeMessageBox.cpp) in the tests
// that link the fake in its place; the rest (framework/MessageBox.cpp) is the same in
// both.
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
