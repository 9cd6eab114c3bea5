/*
 * Runs dialogs against a table of control records in one shared DialogState. Text, check,
 * visibility and selection calls look their control up there by id and fail or give an empty value
 * when it is absent. EndDialog only appends its result to a list, which DoModal compares with the
 * length it noted at the start. Controls must be in the table before DoModal if the dialog's
 * initialisation is to find them.
 */
#include "tests/fakes/FakeDialog.h"

#include "framework/Resource.h"
#include "tests/fakes/EventLog.h"
#include "tests/fakes/FakeWnd.h"

using namespace afx;

namespace fake {

DialogState& Dialog() {
    static DialogState state;
    return state;
}

void ResetDialog() {
    Dialog() = DialogState{};
}

const ResetWithAll kResetDialog(&ResetDialog);

void CreateControls(UINT nIDTemplate) {
    if (const afx::DialogTemplate* dialogTemplate = afx::FindDialogResource(nIDTemplate))
        for (const auto& control : dialogTemplate->controls)
            if (control.id != -1) {
                Control made;
                made.visible = (control.style & afx::style::kVisible) != 0;
                // Assignment replaces an existing record, so calling this again for the same
                // template drops text, checks and selection set since.
                Dialog().controls[control.id] = made;
            }
}

namespace {

Control* Find(int nID) {
    auto& controls = Dialog().controls;
    const auto it = controls.find(nID);
    return it == controls.end() ? nullptr : &it->second;
}

} // namespace

} // namespace fake

namespace afx {

std::intptr_t CDialog::DoModal() {
    fake::Record("DoModal", {static_cast<long long>(m_nIDTemplate)});
    if (m_hWnd)
        return -1;
    fake::AttachWindow(this, !m_bStartHidden);
    // Results of earlier runs stay in the list, so this run's begin at this index. With {1}
    // already there and 2 then 1 added now, the run returns 2: the first EndDialog counts.
    const std::size_t endedBefore = fake::Dialog().ended.size();
    Dispatch(WM_INITDIALOG, 0, 0);
    // A dialog that ended itself during initialisation never reaches the user's turn.
    if (fake::Dialog().ended.size() == endedBefore && fake::Dialog().whileModal)
        fake::Dialog().whileModal(*this);
    // Messages posted during the run are delivered while the window still exists, and an EndDialog
    // they cause still counts for the result.
    fake::PumpPosted();
    const auto& ended = fake::Dialog().ended;
    // Without EndDialog a real run would go on for ever: report it as a failure.
    const std::intptr_t result = ended.size() > endedBefore ? ended[endedBefore] : -1;
    DestroyWindow();
    return result;
}

void CDialog::StartHidden() {
    fake::Record("StartHidden");
    // The flag covers a window that DoModal has yet to attach; the call below covers one that
    // exists already.
    m_bStartHidden = TRUE;
    if (m_hWnd)
        fake::SetVisible(m_hWnd, false);
}

void CDialog::EndDialog(int nResult) {
    fake::Record("EndDialog", {nResult});
    fake::Dialog().ended.push_back(nResult);
}

LRESULT CDialog::HandleInitDialog() {
    return OnInitDialog();
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return CWnd::DefWindowProc(message, wParam, lParam);
}

int CDialog::GetDlgItemText(int nID, CString& rString) const {
    const fake::Control* control = fake::Find(nID);
    rString = control ? CString(control->text) : CString();
    return rString.GetLength();
}

BOOL CDialog::SetDlgItemText(int nID, LPCTSTR lpszString) {
    fake::Control* control = fake::Find(nID);
    // A missing control returns before Record, so only calls that changed a control appear in the
    // log.
    if (!control)
        return FALSE;
    fake::Record("SetDlgItemText", {nID}, {lpszString ? lpszString : ""});
    control->text = lpszString ? lpszString : "";
    control->selStart = control->selEnd = 0;
    return TRUE;
}

UINT CDialog::IsDlgButtonChecked(int nIDButton) const {
    const fake::Control* control = fake::Find(nIDButton);
    return control ? control->check : BST_UNCHECKED;
}

BOOL CDialog::CheckDlgButton(int nIDButton, UINT nCheck) {
    fake::Control* control = fake::Find(nIDButton);
    if (!control)
        return FALSE;
    fake::Record("CheckDlgButton", {nIDButton, static_cast<long long>(nCheck)});
    control->check = nCheck;
    return TRUE;
}

BOOL CDialog::ShowDlgItem(int nID, BOOL bShow) {
    fake::Control* control = fake::Find(nID);
    if (!control)
        return FALSE;
    // Visibility and enabling are kept in the record alone; unlike text, checks and focus, they
    // leave no entry in the log.
    control->visible = bShow != FALSE;
    return TRUE;
}

BOOL CDialog::EnableDlgItem(int nID, BOOL bEnable) {
    fake::Control* control = fake::Find(nID);
    if (!control)
        return FALSE;
    control->enabled = bEnable != FALSE;
    return TRUE;
}

BOOL CDialog::IsDlgItemVisible(int nID) const {
    const fake::Control* control = fake::Find(nID);
    return control && control->visible ? TRUE : FALSE;
}

BOOL CDialog::IsDlgItemEnabled(int nID) const {
    const fake::Control* control = fake::Find(nID);
    return control && control->enabled ? TRUE : FALSE;
}

BOOL CDialog::GotoDlgCtrl(int nID) {
    if (!fake::Find(nID))
        return FALSE;
    fake::Record("GotoDlgCtrl", {nID});
    fake::Dialog().focus = nID;
    return TRUE;
}

BOOL CDialog::SetDlgItemSel(int nID, int nStartChar, int nEndChar) {
    fake::Control* control = fake::Find(nID);
    if (!control)
        return FALSE;
    fake::Record("SetDlgItemSel", {nID, nStartChar, nEndChar});
    const int length = static_cast<int>(control->text.size());
    control->selStart = std::min(nStartChar, length);
    // A negative end means the end of the text, and larger values are cut to its length. For
    // "abc", 0 and -1 select 0 to 3, and 1 and 9 select 1 to 3.
    control->selEnd = nEndChar < 0 ? length : std::min(nEndChar, length);
    return TRUE;
}

int CDialog::GetFocusedDlgItem() const {
    return fake::Dialog().focus;
}

BOOL CDialog::MapDialogRect(RECT* /*lpRect*/) const {
    return FALSE; // no font, no pixels
}

} // namespace afx
