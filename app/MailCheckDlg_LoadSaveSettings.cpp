// CMailCheckDlg::LoadSettings and SaveSettings: the window's Settings record to and
// from the store, through the application object; and a stored password that the
// start could not open, opened again when the check needs it.
#include "app/MailCheckDlg.h"
#include "settings/SettingsStore.h"

using namespace afx;

namespace app {

void CMailCheckDlg::LoadSettings() {
    settings::Record record = settings::LoadRecord(AfxGetApp(), &m_bPasswordPending);
    m_strServer = record.strServer;
    m_strUser = record.strUser;
    m_strPassword = record.strPassword;
    m_nCheckMinutes = record.nCheckMinutes;
    m_bPlaySound = record.bPlaySound;
    m_bShowSenders = record.bShowSenders;
    m_strOpenMailWith = settings::LoadOpenMailWith(AfxGetApp());
}

void CMailCheckDlg::SaveSettings() {
    // An empty field over a pending password is no password the user typed.
    const BOOL bKeepPassword = m_bPasswordPending && m_strPassword.IsEmpty() ? TRUE : FALSE;
    settings::SaveRecord(
        AfxGetApp(),
        {m_strServer, m_strUser, m_strPassword, m_nCheckMinutes, m_bPlaySound, m_bShowSenders},
        bKeepPassword);
    settings::SaveOpenMailWith(AfxGetApp(), m_strOpenMailWith);
}

void CMailCheckDlg::OpenPendingPassword() {
    if (!m_bPasswordPending)
        return;
    if (!m_strPassword.IsEmpty()) {
        m_bPasswordPending = FALSE; // the user typed one: it replaces the stored one
        return;
    }
    const auto password = settings::LoadPendingPassword(AfxGetApp());
    if (!password)
        return; // still locked: the check tries with the form's empty field
    m_bPasswordPending = FALSE;
    m_strPassword = *password;
    UpdateData(FALSE); // the form holds it too, for the next Hide and Check
}

} // namespace app
