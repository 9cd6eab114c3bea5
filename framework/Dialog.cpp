/*
 * Runs a dialog's data exchange at the points where it is due: members to controls at start-up,
 * controls to members on OK. WindowProc turns the start-up message and the two closing commands
 * into virtual calls, and passes everything else to CWnd.
 */
#include "framework/Dialog.h"

#include "framework/DataExchange.h"
#include "framework/Messages.h"

namespace afx {

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return dx.HasFailed() ? FALSE : TRUE;
}

void CDialog::DoDataExchange(CDataExchange* /*pDX*/) {}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // A failed exchange has already shown its message and set the focus, so the dialog just stays
    // open for a correction.
    if (!UpdateData(TRUE))
        return;
    EndDialog(static_cast<int>(IDOK));
}

void CDialog::OnCancel() {
    EndDialog(static_cast<int>(IDCANCEL));
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return HandleInitDialog();
    case WM_COMMAND:
        // A button's click, a menu item or an accelerator; not a control's other notices.
        if (HIWORD(wParam) > 1)
            break;
        if (LOWORD(wParam) == IDOK) {
            OnOK();
            return 0;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            OnCancel();
            return 0;
        }
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

} // namespace afx
