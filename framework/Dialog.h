// Modal dialogs built from the templates in res/.
#pragma once

#include "framework/Wnd.h"

namespace afx {

class CDataExchange;

class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

    // Creates the window from its template, runs it modally until EndDialog, then
    // hides and destroys it. IDOK, IDCANCEL, or -1 when the window cannot be created.
    virtual std::intptr_t DoModal();
    void EndDialog(int nResult);

    // TRUE: form to members, with validation; FALSE: members to form.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    UINT GetTemplateId() const { return m_nIDTemplate; }

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    // WM_INITDIALOG, and the commands IDOK and IDCANCEL.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
};

} // namespace afx
