// The exchange between the settings form and the Settings record: one list for
// both directions, in this order; the notes under the fields follow what the form
// holds.
#include "app/MailCheckDlg.h"

#include "framework/DataExchange.h"
#include "res/Resource.h"

using namespace afx;

namespace app {

void CMailCheckDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, res::IDC_SERVER, m_strServer);
    DDX_Text(pDX, res::IDC_USER, m_strUser);
    DDX_Text(pDX, res::IDC_PASSWORD, m_strPassword);
    DDX_Text(pDX, res::IDC_MINUTES, m_nCheckMinutes);
    DDV_MinMaxInt(pDX, m_nCheckMinutes, res::kMinCheckMinutes, res::kMaxCheckMinutes);
    DDX_Check(pDX, res::IDC_PLAY_SOUND, m_bPlaySound);
    DDX_Check(pDX, res::IDC_SHOW_SENDERS, m_bShowSenders);
    DDX_Text(pDX, res::IDC_OPEN_MAIL_WITH, m_strOpenMailWith);
    if (!pDX->HasFailed())
        ShowNotes();
}

BOOL CMailCheckDlg::CheckMinutesAllowed() const {
    return m_nCheckMinutes >= res::kMinCheckMinutes && m_nCheckMinutes <= res::kMaxCheckMinutes;
}

} // namespace app
