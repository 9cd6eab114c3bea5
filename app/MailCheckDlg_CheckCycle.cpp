// The check cycle: Hide and Check arms CHECK_TIMER; each tick animates the tray
// icon and runs one check, whose count against the previous one decides between
// the new-mail icon (with the desktop notification and the sound) and the
// no-new-mail icon that REVERT_TIMER undoes.
#include "app/MailCheckDlg.h"

#include "app/CheckCycle.h"
#include "framework/DataExchange.h"
#include "framework/Kernel.h"
#include "framework/Notify.h"
#include "framework/Sound.h"
#include "res/Resource.h"

#include <string>

using namespace afx;

namespace {

void ShowIcon(CTrayIcon& trayIcon, unsigned iconId) {
    trayIcon.ChangeIcon(static_cast<WORD>(iconId));
}

// "N new message(s) on SERVER", on the tray icon's behalf.
void NotifyNewMail(CWnd& owner, HICON hIcon, int nNewMessages, const CString& strServer) {
    CString title;
    title.LoadString(res::IDS_NEW_MAIL_TITLE);
    CString text;
    AfxFormatString2(text, res::IDS_NEW_MAIL_TEXT, std::to_string(nNewMessages).c_str(), strServer);
    ShowNotification(owner.GetSafeHwnd(), res::IDR_TRAY_MENU, hIcon, title, text);
}

} // namespace

void CMailCheckDlg::OnHideAndCheck() {
    if (!UpdateData(TRUE))
        return;            // the form has told the user; timer and client stay as they were
    OpenPendingPassword(); // a keyring locked at the start may ask to be unlocked now

    HideIntoTray(); // minimized instead where no tray host shows the icon
    KillTimer(app::CHECK_TIMER);
    SetTimer(app::CHECK_TIMER, static_cast<UINT>(m_nCheckMinutes) * app::kMsPerMinute, nullptr);
    m_pop3.SetServer(m_strServer, CPop3Client::kPop3Port);
    m_pop3.SetCredentials(m_strUser, m_strPassword);
}

void CMailCheckDlg::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == app::CHECK_TIMER) {
        // While a check waits for the server the thread handles no timer message, so
        // a tick that comes due then runs right after it. Only the error box's loop
        // delivers a tick during a check: it is dropped, so that the box the user
        // closes does not come back at once; the next check comes at the next tick.
        if (!m_bCheckRunning) {
            m_bCheckRunning = true;
            ShowIcon(m_trayIcon, res::IDI_CHECKING);
            Sleep(app::kAnimationPauseMs);
            ShowIcon(m_trayIcon, res::IDI_IDLE);
            Sleep(app::kAnimationPauseMs);
            ShowIcon(m_trayIcon, res::IDI_CHECKING);
            Sleep(app::kAnimationPauseMs);
            ShowIcon(m_trayIcon, res::IDI_IDLE);
            Sleep(app::kAnimationPauseMs);
            ShowIcon(m_trayIcon, res::IDI_CHECKING); // stays up during the check
            CheckMailbox();
            m_bCheckRunning = false;
        }
    } else if (nIDEvent == app::REVERT_TIMER) {
        ShowIcon(m_trayIcon, res::IDI_IDLE);
        KillTimer(app::REVERT_TIMER);
    }
    Default();
}

void CMailCheckDlg::CheckMailbox() {
    if (!m_pop3.Connect())
        MessageBox(m_pop3.GetError(), res::kConnectionErrorCaption, MB_ICONERROR);

    // After a failed Connect the client is not logged in: -1, which is never new mail.
    const int count = m_pop3.Stat();
    if (count > m_nLastCount) {
        ShowIcon(m_trayIcon, res::IDI_NEW_MAIL);
        NotifyNewMail(*this, m_hIcon, count - m_nLastCount, m_pop3.GetServer());
        if (m_bPlaySound)
            PlaySound(MAKEINTRESOURCE(static_cast<WORD>(res::IDR_NEW_MAIL_WAVE)),
                      nullptr /* the program's own module */, SND_RESOURCE | SND_ASYNC);
    } else {
        SetTimer(app::REVERT_TIMER, app::kRevertMs, nullptr);
        ShowIcon(m_trayIcon, res::IDI_NO_NEW_MAIL);
    }
    // A check that got no count (offline for a while, a server's hiccup) keeps the
    // reference: mail already seen is not announced again when the server is back.
    if (count >= 0)
        m_nLastCount = count;
    m_pop3.Quit();
}
