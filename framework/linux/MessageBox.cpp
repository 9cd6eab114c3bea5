#include "framework/MessageBox.h"
#include "framework/App.h"
#include "framework/Wnd.h"
#include "framework/linux/QtWindow.h"

#include <QMessageBox>
#include <QString>
#include <QWidget>

namespace afx {

namespace {

constexpr int kIdOk = 1;
constexpr UINT kIconMask = 0x000000F0;

QMessageBox::Icon IconOf(UINT nType) {
    switch (nType & kIconMask) {
    case 0x10: // MB_ICONERROR
        return QMessageBox::Critical;
    case 0x20: // MB_ICONQUESTION
        return QMessageBox::Question;
    case 0x30: // MB_ICONEXCLAMATION
        return QMessageBox::Warning;
    case 0x40: // MB_ICONINFORMATION
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

QString AppName() {
    const CWinApp* app = AfxGetApp();
    return QString::fromUtf8(app && app->m_pszAppName ? app->m_pszAppName : "");
}

// The program offers only boxes with one OK button (MB_OK): Escape and the close
// box also answer OK, as they do on Windows.
int Show(QWidget* owner, LPCTSTR lpszText, const QString& caption, UINT nType) {
    QMessageBox box(IconOf(nType), caption, QString::fromUtf8(lpszText ? lpszText : ""),
                    QMessageBox::Ok, owner);
    // Only the owner waits for the box, as on Windows; other windows of the
    // program (the tray icon's menu) stay usable. A box without owner waits for all.
    box.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    // Above a topmost owner, never hidden behind it.
    if (owner && (owner->windowFlags() & Qt::WindowStaysOnTopHint))
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
    return kIdOk;
}

} // namespace

int AfxMessageBox(LPCTSTR lpszText, UINT nType) {
    const CWinApp* app = AfxGetApp();
    const CWnd* mainWnd = app ? app->m_pMainWnd : nullptr;
    QWidget* owner = mainWnd ? qt::WidgetOf(mainWnd->m_hWnd) : nullptr;
    return Show(owner, lpszText, AppName(), nType);
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) {
    const QString caption = lpszCaption ? QString::fromUtf8(lpszCaption) : AppName();
    return Show(qt::WidgetOf(m_hWnd), lpszText, caption, nType);
}

} // namespace afx
