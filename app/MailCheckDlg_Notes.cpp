// CMailCheckDlg::ShowNotes: what the form's fields hold that the fields cannot show
// themselves: a server reached without TLS, and a stored password that the keyring,
// locked at the start, holds back until Hide and Check.
#include "app/MailCheckDlg.h"

#include "mailcheck/Pop3Client.h"
#include "mailcheck/ServerAddress.h"
#include "res/Resource.h"

using namespace afx;

void CMailCheckDlg::ShowNotes() {
    CServerAddress address;
    CString server;
    if (ParseServerAddress(m_strServer, CPop3Client::kPop3Port, address) && !address.bTls)
        server.LoadString(res::IDS_NOTE_NOT_ENCRYPTED);
    SetDlgItemText(res::IDC_SERVER_NOTE, server);

    CString password;
    if (m_bPasswordPending && m_strPassword.IsEmpty())
        password.LoadString(res::IDS_NOTE_PASSWORD_LOCKED);
    SetDlgItemText(res::IDC_PASSWORD_NOTE, password);
}
