// The check cycle: Hide and Check arms CHECK_TIMER; each tick animates the tray
// icon and runs one check, whose count against the previous one decides between
// the new-mail icon (and sound) and the no-new-mail icon that REVERT_TIMER undoes.
#include "app/MailCheckDlg.h"

#include "framework/Kernel.h"
#include "framework/Sound.h"
#include "res/Resource.h"

namespace {

// A minute of the check period. The end-to-end tests' copy of the program (app/)
// shortens it, so that several periods fit into one test.
#ifdef MOBRIK_TEST_MS_PER_MINUTE
constexpr UINT kMsPerMinute = MOBRIK_TEST_MS_PER_MINUTE;
#else
constexpr UINT kMsPerMinute = res::kMsPerMinute;
#endif

void ShowIcon(CTrayIcon& trayIcon, unsigned iconId) {
    trayIcon.ChangeIcon(static_cast<WORD>(iconId));
}

} // namespace

void CMailCheckDlg::OnHideAndCheck() {
    if (!UpdateData(TRUE))
        return;            // the form has told the user; timer and client stay as they were
    OpenPendingPassword(); // a keyring locked at the start may ask to be unlocked now

    HideIntoTray(); // minimized instead where no tray host shows the icon
    KillTimer(res::CHECK_TIMER);
    SetTimer(res::CHECK_TIMER, static_cast<UINT>(m_nCheckMinutes) * kMsPerMinute, nullptr);
    m_pop3.SetServer(m_strServer, res::kPop3Port);
    m_pop3.SetCredentials(m_strUser, m_strPassword);
}

void CMailCheckDlg::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == res::CHECK_TIMER) {
        if (m_bCheckRunning) {
            // Only the error box's loop delivers a tick now: run it after this check,
            // so that boxes never stack. At most one waits.
            m_bCheckWaiting = TRUE;
        } else {
            m_bCheckRunning = TRUE;
            do {
                m_bCheckWaiting = FALSE;
                ShowIcon(m_trayIcon, res::IDI_CHECKING);
                Sleep(res::kAnimationPauseMs);
                ShowIcon(m_trayIcon, res::IDI_IDLE);
                Sleep(res::kAnimationPauseMs);
                ShowIcon(m_trayIcon, res::IDI_CHECKING);
                Sleep(res::kAnimationPauseMs);
                ShowIcon(m_trayIcon, res::IDI_IDLE);
                Sleep(res::kAnimationPauseMs);
                ShowIcon(m_trayIcon, res::IDI_CHECKING); // stays up during the check
                CheckMailbox();
            } while (m_bCheckWaiting);
            m_bCheckRunning = FALSE;
        }
    } else if (nIDEvent == res::REVERT_TIMER) {
        ShowIcon(m_trayIcon, res::IDI_IDLE);
        KillTimer(res::REVERT_TIMER);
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
        if (m_bPlaySound)
            PlaySound(MAKEINTRESOURCE(static_cast<WORD>(res::IDR_NEW_MAIL_WAVE)),
                      nullptr /* the program's own module */, SND_RESOURCE | SND_ASYNC);
    } else {
        SetTimer(res::REVERT_TIMER, res::kRevertMs, nullptr);
        ShowIcon(m_trayIcon, res::IDI_NO_NEW_MAIL);
    }
    m_nLastCount = count;
    m_pop3.Quit();
}
