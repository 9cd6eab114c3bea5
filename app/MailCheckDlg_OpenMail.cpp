// Open Mail: the program or address of "Open mail with", else the desktop's default
// mail program, started without a shell; offered only where there is one.
#include "app/MailCheckDlg.h"

#include "framework/Launch.h"
#include "framework/Notify.h"
#include "res/Resource.h"

using namespace afx;

namespace app {

namespace {

bool CanOpen(const CString& strOpenMailWith) {
    return !strOpenMailWith.IsEmpty() || HasDefaultMailProgram();
}

} // namespace

void CMailCheckDlg::OfferOpenMail() {
    const bool offered = CanOpen(m_strOpenMailWith);
    m_trayIcon.EnableMenuItem(res::ID_OPEN_MAIL, offered ? TRUE : FALSE);
    m_checkCycle.m_nNotificationClickMessage = offered ? res::WM_TRAY_NOTIFY : 0;
}

void CMailCheckDlg::OnOpenMail() {
    // The token of the click that brought us here, if any: the mail program may
    // then take the focus.
    const CString token = TakeNotificationActivationToken();
    const LPCTSTR lpszToken = token.IsEmpty() ? nullptr : static_cast<LPCTSTR>(token);
    BOOL opened = FALSE;
    if (m_strOpenMailWith.IsEmpty())
        opened = StartDefaultMailProgram(lpszToken);
    else if (IsWebAddress(m_strOpenMailWith))
        opened = OpenWebAddress(m_strOpenMailWith);
    else
        opened = RunCommandLine(m_strOpenMailWith, lpszToken);
    // Mail that nothing showed is still unseen.
    if (opened)
        m_checkCycle.MarkSeen();
}

} // namespace app
