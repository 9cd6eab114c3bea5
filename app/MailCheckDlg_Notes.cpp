// CMailCheckDlg::ShowNotes: what the form's fields hold that the fields cannot show
// themselves: a server reached without TLS (and the address that reaches it with
// TLS, where the probe found one), and a stored password that the keyring, locked at
// the start, holds back until Hide and Check (with the sign-in's note:
// MailCheckDlg_SignIn.cpp).
#include "app/MailCheckDlg.h"

#include "framework/DataExchange.h"
#include "mailcheck/Pop3Client.h"
#include "mailcheck/ServerAddress.h"
#include "res/Resource.h"

using namespace afx;

namespace app {

namespace {

// The server field names a server reached without TLS: its host; else none.
bool PlainHost(const CString& strServer, CString& strHost) {
    mailcheck::ServerAddress address;
    if (!mailcheck::ParseServerAddress(strServer, mailcheck::CPop3Client::kPop3Port, address) ||
        address.bTls)
        return false;
    strHost = address.strHost;
    return true;
}

} // namespace

void CMailCheckDlg::ShowNotes() {
    // The field as it is now, typed or exchanged.
    CString field;
    GetDlgItemText(res::IDC_SERVER, field);
    CString host;
    CString server;
    if (PlainHost(field, host)) {
        if (m_tlsProbe.IsSecure(host))
            AfxFormatString2(server, res::IDS_NOTE_NOT_ENCRYPTED_OFFER, host, "");
        else
            server.LoadString(res::IDS_NOTE_NOT_ENCRYPTED);
    }
    SetDlgItemText(res::IDC_SERVER_NOTE, server);
    // The password's note tells of the keyring and of the sign-in.
    ShowSignIn();
}

void CMailCheckDlg::ProbeSecureServer() {
    CString host;
    if (PlainHost(m_strServer, host) && !mailcheck::IsOnThisMachine(host.View()))
        m_tlsProbe.Start(host);
}

void CMailCheckDlg::OnTlsProbeDone(WPARAM wParam) {
    if (m_tlsProbe.OnDone(wParam))
        ShowNotes();
}

} // namespace app
