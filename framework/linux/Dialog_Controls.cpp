// Access to a dialog's controls by id.
#include "framework/Dialog.h"
#include "framework/linux/QtDialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace afx {

namespace {

// Null stands both for a handle with no dialog window behind it and for an id the dialog did not
// record. Callers cast the result unchecked, since qobject_cast of null gives null.
QWidget* ControlOf(HWND hWnd, int nID) {
    const qt::DialogWindow* dialog = qt::DialogOf(hWnd);
    return dialog ? dialog->Control(nID) : nullptr;
}

// Positions are counted in the 8-bit text's bytes, as CString counts them.
int IndexOfByte(const QString& text, int byteOffset) {
    // The bytes before the offset are decoded again and counted in UTF-16 units, which QLineEdit
    // positions use. In "é12" the é takes two bytes, so byte offset 2 becomes index 1.
    const QByteArray bytes = text.toUtf8();
    if (byteOffset < 0 || byteOffset >= bytes.size())
        return static_cast<int>(text.size());
    return static_cast<int>(QString::fromUtf8(bytes.left(byteOffset)).size());
}

} // namespace

int CDialog::GetDlgItemText(int nID, CString& rString) const {
    QString text;
    QWidget* control = ControlOf(m_hWnd, nID);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        text = edit->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        text = button->text();
    else if (auto* label = qobject_cast<QLabel*>(control))
        text = label->text();
    QByteArray bytes = text.toUtf8();
    rString = CString(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // It may be the password field's: the conversion keeps no copy.
    SecureWipe(bytes.data(), static_cast<std::size_t>(bytes.size()));
    return rString.GetLength();
}

// A null string clears the text. FALSE means that the id is unknown or that its control carries no
// text, as with a gray frame.
BOOL CDialog::SetDlgItemText(int nID, LPCTSTR lpszString) {
    const QString text = QString::fromUtf8(lpszString ? lpszString : "");
    QWidget* control = ControlOf(m_hWnd, nID);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(text);
        edit->setCursorPosition(0); // as the platform's edit control shows a new text
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
    } else {
        return FALSE;
    }
    return TRUE;
}

UINT CDialog::IsDlgButtonChecked(int nIDButton) const {
    const auto* box = qobject_cast<QCheckBox*>(ControlOf(m_hWnd, nIDButton));
    return box && box->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

BOOL CDialog::CheckDlgButton(int nIDButton, UINT nCheck) {
    auto* box = qobject_cast<QCheckBox*>(ControlOf(m_hWnd, nIDButton));
    if (!box)
        return FALSE;
    // setChecked does not emit clicked, the one signal Build connects, so a change made here sends
    // no command to the dialog.
    box->setChecked(nCheck == BST_CHECKED);
    return TRUE;
}

BOOL CDialog::ShowDlgItem(int nID, BOOL bShow) {
    QWidget* control = ControlOf(m_hWnd, nID);
    if (!control)
        return FALSE;
    control->setVisible(bShow != FALSE);
    return TRUE;
}

BOOL CDialog::EnableDlgItem(int nID, BOOL bEnable) {
    QWidget* control = ControlOf(m_hWnd, nID);
    if (!control)
        return FALSE;
    control->setEnabled(bEnable != FALSE);
    return TRUE;
}

BOOL CDialog::IsDlgItemVisible(int nID) const {
    // As the platform's style bit: set while hidden with the whole window too.
    const QWidget* control = ControlOf(m_hWnd, nID);
    return control && !control->isHidden() ? TRUE : FALSE;
}

BOOL CDialog::IsDlgItemEnabled(int nID) const {
    const QWidget* control = ControlOf(m_hWnd, nID);
    return control && control->isEnabled() ? TRUE : FALSE;
}

BOOL CDialog::GotoDlgCtrl(int nID) {
    QWidget* control = ControlOf(m_hWnd, nID);
    if (!control || control->focusPolicy() == Qt::NoFocus)
        return FALSE;
    // As the Tab key: an edit control's whole text is selected.
    control->setFocus(Qt::TabFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->selectAll();
    return TRUE;
}

BOOL CDialog::SetDlgItemSel(int nID, int nStartChar, int nEndChar) {
    auto* edit = qobject_cast<QLineEdit*>(ControlOf(m_hWnd, nID));
    if (!edit)
        return FALSE;
    const QString text = edit->text();
    const int start = IndexOfByte(text, nStartChar);
    // A negative end means the end of the text, so 0 and -1 select everything. In "é12", bytes 2
    // to 3 give start 1 and end 2, which selects "1".
    const int end = nEndChar < 0 ? static_cast<int>(text.size()) : IndexOfByte(text, nEndChar);
    edit->setSelection(start, end - start);
    return TRUE;
}

int CDialog::GetFocusedDlgItem() const {
    const qt::DialogWindow* dialog = qt::DialogOf(m_hWnd);
    // The control that has the window's focus, whether the window is active or not.
    const QWidget* focused = dialog ? dialog->focusWidget() : nullptr;
    if (!focused || focused == dialog)
        return 0;
    return focused->property(qt::kControlIdProperty).toInt();
}

// Right and bottom travel as a width and a height, so each is scaled alone. With a horizontal base
// unit of 6, a right of 50 becomes 50 * 6 / 4 = 75.
BOOL CDialog::MapDialogRect(RECT* lpRect) const {
    const qt::DialogWindow* dialog = qt::DialogOf(m_hWnd);
    if (!dialog || !lpRect)
        return FALSE;
    // Each coordinate by itself, as the platform converts them.
    const QRect corner = dialog->ToPixels(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    *lpRect = RECT{corner.x(), corner.y(), corner.width(), corner.height()};
    return TRUE;
}

} // namespace afx
