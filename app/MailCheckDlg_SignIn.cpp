// CMailCheckDlg's sign-in at the server's mail provider: the button beside the
// password field, offered for a known provider's server as the fields are typed;
// the sign-in in the browser on a worker (oauth::CSignIn), which the window never
// waits for; what it brought stored, or one box saying why not; and signing out.
#include "app/MailCheckDlg.h"

#include "app/SignInClient.h"
#include "framework/App.h"
#include "framework/DataExchange.h"
#include "mailcheck/Pop3Client.h"
#include "mailcheck/Providers.h"
#include "res/Resource.h"
#include "settings/SignInStore.h"

#include <string>

using namespace afx;

namespace app {

namespace {

CString ProviderName(const mailcheck::MailProvider& provider) {
    return CString(provider.name);
}

// The note's or the box's text nIDS with the provider's name as %1 and detail as %2.
CString Text(UINT nIDS, const mailcheck::MailProvider& provider,
             const CString& detail = CString()) {
    CString text;
    AfxFormatString2(text, nIDS, ProviderName(provider), detail);
    return text;
}

// The box for a sign-in that ended otherwise than signed in; empty where none is due
// (cancelled by the user).
CString FailureText(const oauth::TokenResult& result, const mailcheck::MailProvider& provider) {
    using oauth::Failure;
    CString detail;
    switch (result.failure) {
    case Failure::None:
    case Failure::Cancelled:
        return CString();
    case Failure::Declined:
        return Text(res::IDS_SIGN_IN_DECLINED, provider);
    case Failure::TimedOut:
        return Text(res::IDS_SIGN_IN_TIMED_OUT, provider);
    case Failure::NoBrowser:
        return Text(res::IDS_SIGN_IN_NO_BROWSER, provider);
    case Failure::Unreachable:
        detail.LoadString(res::IDS_SIGN_IN_UNREACHABLE);
        break;
    case Failure::Certificate:
        detail.LoadString(res::IDS_SIGN_IN_CERTIFICATE);
        break;
    case Failure::ServerError:
        detail.LoadString(res::IDS_SIGN_IN_SERVER_ERROR);
        break;
    case Failure::NoClientId:
    case Failure::NoListener:
    case Failure::NoRandom:
    case Failure::BadResponse:
        detail.LoadString(res::IDS_SIGN_IN_BAD_RESPONSE);
        break;
    case Failure::InvalidGrant:
    case Failure::ProviderError:
        // The provider's own code names the cause for whoever looks it up.
        detail = CString(result.error.empty() ? std::string("invalid_grant") : result.error);
        break;
    }
    return Text(res::IDS_SIGN_IN_PROVIDER_ERROR, provider, detail);
}

// The one box of a sign-in that did not end signed in; none for an empty text.
void TellFailure(CWnd& window, const CString& text) {
    if (text.IsEmpty())
        return;
    CString caption;
    caption.LoadString(res::IDS_SIGN_IN_FAILED_CAPTION);
    window.MessageBox(text, caption, MB_ICONEXCLAMATION);
}

} // namespace

BOOL CMailCheckDlg::IsSignedIn(const mailcheck::MailProvider& provider,
                               const CString& strUser) const {
    const auto stored = settings::PeekSignIn(AfxGetApp());
    return stored && IsSignInFor(*stored, provider, strUser) ? TRUE : FALSE;
}

const mailcheck::MailProvider* CMailCheckDlg::ProviderOfFields(CString& strUser) const {
    CString server;
    GetDlgItemText(res::IDC_SERVER, server);
    GetDlgItemText(res::IDC_USER, strUser);
    return ProviderOfServer(server, mailcheck::CPop3Client::kPop3Port);
}

void CMailCheckDlg::ShowSignIn() {
    CString user;
    const mailcheck::MailProvider* fields = ProviderOfFields(user);
    const mailcheck::MailProvider* provider = m_bSigningIn ? m_pSignInProvider : fields;

    CString note;
    if (m_bPasswordPending && m_strPassword.IsEmpty())
        note.LoadString(res::IDS_NOTE_PASSWORD_LOCKED);
    ShowDlgItem(res::IDC_SIGN_IN, provider ? TRUE : FALSE);
    if (provider) {
        UINT button = res::IDS_SIGN_IN;
        BOOL bEnable = TRUE;
        UINT signInNote = 0;
        if (m_bSigningIn) {
            button = res::IDS_SIGN_IN_CANCEL;
            signInNote = res::IDS_NOTE_SIGNING_IN;
        } else if (IsSignedIn(*provider, user)) {
            button = res::IDS_SIGN_OUT;
            signInNote = res::IDS_NOTE_SIGNED_IN;
        } else if (SignInClientFor(*provider, AfxGetApp()).clientId.empty()) {
            bEnable = FALSE;
            signInNote = res::IDS_NOTE_NO_CLIENT_ID;
        } else if (user.IsEmpty()) {
            // The user name is the account signed in to, and the provider's hint.
            bEnable = FALSE;
        }
        CString text;
        text.LoadString(button);
        SetDlgItemText(res::IDC_SIGN_IN, text);
        EnableDlgItem(res::IDC_SIGN_IN, bEnable);
        if (signInNote && note.IsEmpty())
            note = Text(signInNote, *provider);
    }
    SetDlgItemText(res::IDC_PASSWORD_NOTE, note);
}

void CMailCheckDlg::OnSignIn() {
    CWinApp* app = AfxGetApp();
    if (m_bSigningIn) {
        m_bSigningIn = FALSE;
        m_signIn.Cancel(); // its message follows, and changes nothing
        ShowSignIn();
        return;
    }
    CString user;
    const mailcheck::MailProvider* provider = ProviderOfFields(user);
    if (!provider || user.IsEmpty())
        return;
    if (IsSignedIn(*provider, user)) {
        settings::ForgetSignIn(app);
        m_checkCycle.DropSignIn();
        ShowSignIn();
        return;
    }
    const oauth::Client client = SignInClientFor(*provider, app);
    const oauth::Failure started = m_signIn.Start(client, user.View(), m_hWnd);
    if (started != oauth::Failure::None) {
        oauth::TokenResult result;
        result.failure = started;
        TellFailure(*this, FailureText(result, *provider));
        return;
    }
    m_bSigningIn = TRUE;
    m_pSignInProvider = provider;
    m_strSignInUser = user;
    ShowSignIn();
}

void CMailCheckDlg::OnSignInDone(WPARAM wParam) {
    oauth::TokenResult result = m_signIn.TakeResult(wParam);
    if (!m_bSigningIn || wParam != m_signIn.GetNumber())
        return; // cancelled, or an earlier sign-in's
    m_bSigningIn = FALSE;
    const mailcheck::MailProvider& provider = *m_pSignInProvider;
    CString text;
    if (result.failure == oauth::Failure::None && result.refreshToken.IsEmpty())
        result.failure = oauth::Failure::BadResponse; // no sign-in that lasts
    if (result.failure == oauth::Failure::None) {
        const settings::StoredSignIn stored{ProviderName(provider), m_strSignInUser,
                                            result.refreshToken};
        if (!settings::SaveSignIn(AfxGetApp(), stored)) {
            settings::ForgetSignIn(AfxGetApp());
            text = Text(res::IDS_SIGN_IN_NOT_STORED, provider);
        } else if (!result.accessToken.IsEmpty()) {
            oauth::CAccessToken accessToken;
            accessToken.Set(result.accessToken, result.expiresIn,
                            oauth::CAccessToken::Clock::now());
            m_checkCycle.HandOverAccessToken(result.refreshToken, std::move(accessToken));
        }
    } else {
        text = FailureText(result, provider);
    }
    result.refreshToken.Empty();
    result.accessToken.Empty();
    ShowSignIn();
    TellFailure(*this, text);
}

} // namespace app
