// CMailCheckDlg::LoadSettings and SaveSettings: the window's Settings record to and
// from the store, through the application object.
#include "app/MailCheckDlg.h"
#include "settings/SettingsStore.h"

using namespace afx;

void CMailCheckDlg::LoadSettings() {
    settings::Record record = settings::LoadRecord(AfxGetApp());
    m_strServer = record.server;
    m_strUser = record.user;
    m_strPassword = record.password;
    m_nCheckMinutes = record.checkMinutes;
    m_bPlaySound = record.playSound;
}

void CMailCheckDlg::SaveSettings() {
    settings::SaveRecord(AfxGetApp(),
                         {m_strServer, m_strUser, m_strPassword, m_nCheckMinutes, m_bPlaySound});
}
