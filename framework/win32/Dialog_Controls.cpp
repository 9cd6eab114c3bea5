// Access to a dialog's controls by id.
#include "framework/Dialog.h"

#include "framework/win32/Win32.h"

// The A/W macros of <windows.h> would rename the framework's members.
#undef GetDlgItemText
#undef SetDlgItemText

#include <vector>

namespace afx {

int CDialog::GetDlgItemText(int nID, CString& rString) const {
    const ::HWND control = m_hWnd ? ::GetDlgItem(m_hWnd, nID) : nullptr;
    if (!control) {
        rString.Empty();
        return 0;
    }
    const int length = ::GetWindowTextLengthA(control);
    std::vector<char> text(static_cast<std::size_t>(length) + 1, '\0');
    const int copied = ::GetWindowTextA(control, text.data(), length + 1);
    rString = CString(text.data(), static_cast<std::size_t>(copied > 0 ? copied : 0));
    // It may be the password field's: the buffer keeps no copy.
    SecureWipe(text.data(), text.size());
    return rString.GetLength();
}

// A null text clears the control.
BOOL CDialog::SetDlgItemText(int nID, LPCTSTR lpszString) {
    return m_hWnd ? ::SetDlgItemTextA(m_hWnd, nID, lpszString ? lpszString : "") : FALSE;
}

UINT CDialog::IsDlgButtonChecked(int nIDButton) const {
    return m_hWnd ? ::IsDlgButtonChecked(m_hWnd, nIDButton) : BST_UNCHECKED;
}

BOOL CDialog::CheckDlgButton(int nIDButton, UINT nCheck) {
    // The control is looked up first so that an unknown id gives FALSE.
    if (!m_hWnd || !::GetDlgItem(m_hWnd, nIDButton))
        return FALSE;
    return ::CheckDlgButton(m_hWnd, nIDButton, nCheck);
}

BOOL CDialog::ShowDlgItem(int nID, BOOL bShow) {
    const ::HWND control = m_hWnd ? ::GetDlgItem(m_hWnd, nID) : nullptr;
    if (!control)
        return FALSE;
    ::ShowWindow(control, bShow ? SW_SHOWNA : SW_HIDE);
    return TRUE;
}

BOOL CDialog::EnableDlgItem(int nID, BOOL bEnable) {
    const ::HWND control = m_hWnd ? ::GetDlgItem(m_hWnd, nID) : nullptr;
    if (!control)
        return FALSE;
    ::EnableWindow(control, bEnable);
    return TRUE;
}

BOOL CDialog::IsDlgItemVisible(int nID) const {
    const ::HWND control = m_hWnd ? ::GetDlgItem(m_hWnd, nID) : nullptr;
    return control && (::GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) ? TRUE : FALSE;
}

BOOL CDialog::IsDlgItemEnabled(int nID) const {
    const ::HWND control = m_hWnd ? ::GetDlgItem(m_hWnd, nID) : nullptr;
    return control && ::IsWindowEnabled(control) ? TRUE : FALSE;
}

BOOL CDialog::GotoDlgCtrl(int nID) {
    const ::HWND control = m_hWnd ? ::GetDlgItem(m_hWnd, nID) : nullptr;
    if (!control)
        return FALSE;
    // As the Tab key: the dialog manager also selects an edit control's text and
    // moves the default button's look.
    ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
    return TRUE;
}

// Positions follow EM_SETSEL: 0 and -1 select the whole text, while a start of -1 removes the
// selection. TRUE says only that the control exists.
BOOL CDialog::SetDlgItemSel(int nID, int nStartChar, int nEndChar) {
    const ::HWND control = m_hWnd ? ::GetDlgItem(m_hWnd, nID) : nullptr;
    if (!control)
        return FALSE;
    ::SendMessageA(control, EM_SETSEL, static_cast<WPARAM>(nStartChar),
                   static_cast<LPARAM>(nEndChar));
    return TRUE;
}

// Gives 0 when the focus is outside this dialog. IsChild also accepts deeper descendants, and then
// the id is that of the inner window, not of the control around it.
int CDialog::GetFocusedDlgItem() const {
    const ::HWND focus = ::GetFocus();
    if (!m_hWnd || !focus || !::IsChild(m_hWnd, focus))
        return 0;
    return ::GetDlgCtrlID(focus);
}

// Converts dialog units to pixels in place. With base units of 8 by 16, a width of 40 units
// becomes 40 * 8 / 4 = 80 pixels.
BOOL CDialog::MapDialogRect(RECT* lpRect) const {
    static_assert(sizeof(RECT) == sizeof(::RECT));
    return m_hWnd && lpRect ? ::MapDialogRect(m_hWnd, reinterpret_cast<::RECT*>(lpRect)) : FALSE;
}

} // namespace afx
