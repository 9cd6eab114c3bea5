// Dialogs on Qt. A CDialog's window is a QDialog built from the program's template
// (framework/Dialog.h): the template's dialog units become pixels by the dialog
// font's metrics, a static control a QLabel (a grey frame a QFrame), an edit control
// a QLineEdit, a push button or check box its QPushButton or QCheckBox, the up-down
// control a digits-only field with buttons of its own (Dialog_Build.cpp,
// Dialog_UpDown.cpp). A control's id is its property kControlIdProperty. A click is
// WM_COMMAND with BN_CLICKED; Enter is the focused push button's command, else the
// default button's (DefaultCommand), Esc IDCANCEL, the close box
// WM_SYSCOMMAND SC_CLOSE, whose default sends WM_CLOSE, which a dialog answers with
// IDCANCEL (Dialog.cpp). DoModal runs the dialog's own QEventLoop.
// Internal to framework/linux (and its tests).
#pragma once

#include "framework/Dialog.h"
#include "framework/Resource.h"

#include <QDialog>
#include <QEventLoop>

#include <map>

class QLineEdit;

namespace afx::qt {

// The property that carries each control's id.
constexpr const char* kControlIdProperty = "afxControlId";

class DialogWindow : public QDialog {
public:
    DialogWindow(CDialog* pDialog, const DialogTemplate& dialogTemplate, QWidget* owner);

    const DialogTemplate& Template() const { return m_template; }
    // The control of that id; the first of them for a shared id; null when none.
    QWidget* Control(int nID) const;
    // The command that Enter gives when no push button has the focus.
    int DefaultCommand() const;
    // Dialog units to pixels with the dialog font's metrics.
    QRect ToPixels(int x, int y, int cx, int cy) const;
    int BaseUnitX() const { return m_baseUnitX; }
    int BaseUnitY() const { return m_baseUnitY; }

    // The modal run.
    QEventLoop m_loop;
    bool m_bEnded = false;
    int m_nResult = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Build();
    QWidget* CreateControl(const DialogControl& control);
    void Command(int nID);

    CDialog* m_pDialog;
    const DialogTemplate& m_template;
    int m_baseUnitX = 1;
    int m_baseUnitY = 1;
    std::map<int, QWidget*> m_controls;
};

// The dialog window of hWnd, or null.
DialogWindow* DialogOf(HWND hWnd);

// The dialog font: the template's face where installed, else the desktop's
// default sans, at the template's size.
QFont DialogFont(const DialogFont& font);

// Limits typed input of an edit control to digits, as the platform's ES_NUMBER:
// pasted text is not checked.
void LimitToDigits(QLineEdit* edit);

// An up-down control at rect: two arrow buttons that step its buddy's number
// (the control before it) through the control's range; with UDS_ALIGNRIGHT on
// the buddy's right edge, the buddy narrowing to make room.
QWidget* CreateUpDown(QWidget* parent, QLineEdit* buddy, const DialogControl& control,
                      const QRect& rect);

} // namespace afx::qt
