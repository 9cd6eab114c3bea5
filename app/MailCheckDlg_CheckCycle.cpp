// Hide and Check, and the window's share of the check cycle (app/CheckCycle.h): the
// form's values handed over by value, the timers and the worker's word routed there.
#include "app/MailCheckDlg.h"

#include "mailcheck/Pop3Client.h"

using namespace afx;

namespace app {

void CMailCheckDlg::OnHideAndCheck() {
    HideAndCheck(0); // the first check at once: a mistyped password is found now
}

void CMailCheckDlg::HideAndCheck(UINT nFirstCheckDelayMs) {
    if (!UpdateData(TRUE))
        return;            // the form has told the user; timer and client stay as they were
    OpenPendingPassword(); // a keyring locked at the start may ask to be unlocked now
    OfferOpenMail();       // "Open mail with" may have changed
    ProbeSecureServer();

    HideIntoTray(); // minimized instead where no tray host shows the icon
    m_checkCycle.Arm(m_strServer, mailcheck::CPop3Client::kPop3Port, m_strUser, m_strPassword,
                     m_nCheckMinutes, nFirstCheckDelayMs);
}

void CMailCheckDlg::OnTimer(UINT_PTR nIDEvent) {
    m_checkCycle.OnTimer(nIDEvent);
    Default();
}

void CMailCheckDlg::OnCheckNow() {
    // Before the first Hide and Check the cycle has no account: Hide and Check hands
    // it the form's, and checks.
    if (m_checkCycle.IsArmed())
        m_checkCycle.CheckNow();
    else
        OnHideAndCheck();
}

} // namespace app
