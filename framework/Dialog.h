// Modal dialogs built from the program's dialog templates (framework/Resource.h).
//
// Linked, not chosen at run time: the dialog's window, its modal loop and its controls'
// calls are defined by afx_Dialog's backend share (framework/<backend>/Dialog.cpp) in
// the program and again by fake_Dialog (tests/fakes/FakeDialog.cpp) in the tests that
// link the fake in its place; the rest of CDialog (framework/Dialog.cpp) is the same in
// both.
#pragma once

#include "framework/Wnd.h"

namespace afx {

class CDataExchange;

constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;
constexpr WORD BN_CLICKED = 0;
// An edit control's text has changed (by the user or the program), sent after it.
constexpr WORD EN_CHANGE = 0x0300;

class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

    // Creates the window from its template (OnInitDialog runs during the
    // creation), centres it when OnInitDialog left it in place, shows it and runs
    // modally until EndDialog, then hides and destroys it. Hiding the window does
    // not end the run. The owner (the parent, else the application's main window)
    // takes no input meanwhile. IDOK, IDCANCEL, or -1 when the window cannot be
    // created.
    virtual std::intptr_t DoModal();
    // Ends the modal run with nResult once the current message has been handled.
    void EndDialog(int nResult);
    // Before DoModal or from OnInitDialog: the modal run starts with the window
    // hidden, and it stays hidden until the program shows it (ShowWindow).
    void StartHidden();

    // TRUE: form to members, with validation; FALSE: members to form. False after
    // a failed validation, whose message has been shown.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // The base puts the members into the controls (UpdateData(FALSE)); TRUE lets
    // the platform give the focus to the first control with a tab stop.
    virtual BOOL OnInitDialog();
    // The base takes the form (UpdateData(TRUE)) and, when it is valid, ends with IDOK.
    virtual void OnOK();
    // The base ends with IDCANCEL.
    virtual void OnCancel();

    // The dialog's controls, by id. A control that does not exist reads as empty
    // and unchecked, and every change to it fails.
    int GetDlgItemText(int nID, CString& rString) const;
    BOOL SetDlgItemText(int nID, LPCTSTR lpszString);
    UINT IsDlgButtonChecked(int nIDButton) const;
    BOOL CheckDlgButton(int nIDButton, UINT nCheck);
    // Shows or hides a control; enables or disables it (a disabled control takes no
    // input and is skipped by Tab).
    BOOL ShowDlgItem(int nID, BOOL bShow);
    BOOL EnableDlgItem(int nID, BOOL bEnable);
    BOOL IsDlgItemVisible(int nID) const;
    BOOL IsDlgItemEnabled(int nID) const;
    // Gives the control the keyboard focus, as the Tab key would.
    BOOL GotoDlgCtrl(int nID);
    // Selects the characters from nStartChar up to nEndChar of an edit control;
    // nEndChar -1 selects up to the end of the text.
    BOOL SetDlgItemSel(int nID, int nStartChar, int nEndChar);
    // The id of the control that has the keyboard focus; 0 when none of this
    // dialog's controls has it.
    int GetFocusedDlgItem() const;
    // Converts a rectangle from dialog units to pixels, with the dialog's font.
    BOOL MapDialogRect(RECT* lpRect) const;

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    // WM_INITDIALOG, and the commands IDOK and IDCANCEL.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The platform's dialog handling: the close request (WM_CLOSE) gives IDCANCEL.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
    BOOL m_bStartHidden = FALSE;

private:
    // WM_INITDIALOG: OnInitDialog with the backend's own share around it.
    LRESULT HandleInitDialog();
};

} // namespace afx
