// The modal run of a dialog and the keys of the platform's dialog manager.
#include "framework/Dialog.h"
#include "framework/App.h"
#include "framework/Resource.h"
#include "framework/linux/QtDialog.h"
#include "framework/linux/QtWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

namespace afx {

namespace qt {

DialogWindow* DialogOf(HWND hWnd) {
    return dynamic_cast<DialogWindow*>(WidgetOf(hWnd));
}

QWidget* DialogWindow::Control(int nID) const {
    const auto it = m_controls.find(nID);
    return it == m_controls.end() ? nullptr : it->second;
}

int DialogWindow::DefaultCommand() const {
    for (const auto& control : m_template.controls)
        if (control.kind == ControlClass::Button &&
            (control.style & style::kBsTypeMask) == style::kBsDefPushButton)
            return control.id;
    return static_cast<int>(IDOK);
}

void DialogWindow::Command(int nID) {
    afx::SendMessage(m_pDialog->m_hWnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nID), BN_CLICKED),
                     0);
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            // A focused push button takes Enter itself; from anywhere else it is
            // the default button's command.
            auto* button = qobject_cast<QPushButton*>(focusWidget());
            Command(button ? button->property(kControlIdProperty).toInt() : DefaultCommand());
            event->accept();
            return;
        }
        case Qt::Key_Escape:
            Command(static_cast<int>(IDCANCEL));
            event->accept();
            return;
        case Qt::Key_F1:
            // The program has no help content.
            event->accept();
            return;
        default:
            break;
        }
    }
    QDialog::keyPressEvent(event);
}

void DialogWindow::closeEvent(QCloseEvent* event) {
    // The close box is the system command Close, whose default handling sends
    // WM_CLOSE; the window's own handling decides what closing means.
    event->ignore();
    afx::SendMessage(m_pDialog->m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

namespace {

// The owner of a modal dialog: its parent, else the application's main window.
QWidget* OwnerOf(const CDialog* pDialog, CWnd* pParentWnd) {
    CWnd* owner = pParentWnd;
    if (!owner) {
        const CWinApp* app = AfxGetApp();
        owner = app ? app->m_pMainWnd : nullptr;
    }
    if (owner == pDialog || !owner)
        return nullptr;
    return WidgetOf(owner->m_hWnd);
}

// As the framework centres a dialog: over its owner when that is visible and not
// minimized, else on the screen's work area.
void Centre(DialogWindow* dialog, const QWidget* owner) {
    QRect area;
    if (owner && owner->isVisible() && !owner->isMinimized()) {
        area = owner->frameGeometry();
    } else {
        const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return;
        area = screen->availableGeometry();
    }
    QRect frame = dialog->frameGeometry();
    frame.moveCenter(area.center());
    dialog->move(frame.topLeft());
}

// As the platform does when OnInitDialog returns TRUE.
void FocusFirstTabStop(DialogWindow* dialog) {
    for (const auto& control : dialog->Template().controls) {
        QWidget* widget = dialog->Control(control.id);
        if ((control.style & style::kTabStop) && widget && widget->isEnabled()) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

} // namespace

} // namespace qt

std::intptr_t CDialog::DoModal() {
    const DialogTemplate* dialogTemplate = FindDialogResource(m_nIDTemplate);
    if (m_hWnd || !dialogTemplate || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return -1;
    // The program lives on in the tray while its windows are hidden or closed.
    QApplication::setQuitOnLastWindowClosed(false);

    QWidget* owner = qt::OwnerOf(this, m_pParentWnd);
    auto* dialog = new qt::DialogWindow(this, *dialogTemplate, owner);
    qt::Attach(this, dialog);
    // The template's place, from the work area's corner.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QPoint corner = screen ? screen->availableGeometry().topLeft() : QPoint();
    dialog->move(corner + dialog->ToPixels(dialogTemplate->x, dialogTemplate->y, 0, 0).topLeft());
    const QPoint before = dialog->pos();

    const HWND hWnd = m_hWnd;
    const LRESULT focusFirst = Dispatch(WM_INITDIALOG, 0, 0);
    if (m_hWnd != hWnd) // destroyed by its own initialisation
        return -1;
    if (focusFirst)
        qt::FocusFirstTabStop(dialog);
    if (dialog->pos() == before)
        qt::Centre(dialog, owner);

    // The owner takes no input while the dialog runs; other windows do.
    dialog->setWindowModality(owner ? Qt::WindowModal : Qt::NonModal);
    if (!dialog->m_bEnded && !m_bStartHidden) {
        dialog->show();
        if (dialogTemplate->style & style::kDsSetForeground) {
            dialog->raise();
            dialog->activateWindow();
        }
    }
    // Hiding a QDialog would end QDialog::exec(); this loop ends only by EndDialog.
    while (!dialog->m_bEnded) {
        // exec() refuses at once (-1) after an application-wide quit: then wait
        // for events here, so that the run still ends only by EndDialog.
        if (dialog->m_loop.exec() < 0 && !dialog->m_bEnded)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const int result = dialog->m_nResult;
    dialog->hide();
    DestroyWindow();
    return result;
}

void CDialog::EndDialog(int nResult) {
    qt::DialogWindow* dialog = qt::DialogOf(m_hWnd);
    if (!dialog)
        return;
    dialog->m_nResult = nResult;
    dialog->m_bEnded = true;
    dialog->m_loop.exit(0);
}

void CDialog::StartHidden() {
    m_bStartHidden = TRUE;
}

LRESULT CDialog::HandleInitDialog() {
    return OnInitDialog();
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        // The platform's dialog manager turns a close request into Cancel.
        PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(IDCANCEL), BN_CLICKED), 0);
        return 0;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

} // namespace afx
