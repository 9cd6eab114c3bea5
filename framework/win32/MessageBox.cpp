/*
 * Shows message boxes for the application or for one window. Null texts are shown as empty, and
 * the application's name is the title where the caller gives none.
 */
#include "framework/MessageBox.h"
#include "framework/App.h"
#include "framework/Wnd.h"

#include "framework/win32/Win32.h"

namespace afx {

namespace {

LPCSTR AppName() {
    const CWinApp* app = AfxGetApp();
    return app && app->m_pszAppName ? app->m_pszAppName : "";
}

} // namespace

int AfxMessageBox(LPCTSTR lpszText, UINT nType) {
    const CWinApp* app = AfxGetApp();
    const ::HWND owner = app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr;
    // Without an owner the box still keeps the program's other windows waiting.
    return ::MessageBoxA(owner, lpszText ? lpszText : "", AppName(),
                         nType | (owner ? 0u : static_cast<UINT>(MB_TASKMODAL)));
}

// Owned by this window. Unlike AfxMessageBox, it adds no MB_TASKMODAL when m_hWnd is null.
int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) {
    return ::MessageBoxA(m_hWnd, lpszText ? lpszText : "", lpszCaption ? lpszCaption : AppName(),
                         nType);
}

} // namespace afx
