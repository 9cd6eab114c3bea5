#include "app/CheckCycle.h"

#include "app/NewMailText.h"
#include "app/SignInClient.h"

#include "framework/App.h"
#include "framework/DataExchange.h"
#include "framework/Kernel.h"
#include "framework/Network.h"
#include "framework/Notify.h"
#include "framework/Power.h"
#include "framework/Sound.h"
#include "framework/Wnd.h"
#include "mailcheck/Pop3Client.h"
#include "mailcheck/Providers.h"
#include "mailcheck/ServerAddress.h"
#include "res/Failures.h"
#include "res/Resource.h"
#include "tray/TrayIcon.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <string_view>
#include <utility>

using namespace afx;

namespace app {

// One check, on the worker's thread: a client of its own with the account it was
// handed, and what it found. The window's thread reads the result only after the
// worker has posted that it is done.
struct CCheckCycle::Job {
    mailcheck::CPop3Client client;
    MailboxCheck check;
    CheckResult result;
    std::atomic<bool> cancel{false}; // the sign-in's refresh, as Abort stops the client

    void Run() { result = check.Run(client); }
    void Abort() {
        cancel = true;
        client.Abort();
    }
};

namespace {

// "N new message(s) on SERVER" and who wrote (NewMailText.h), on the tray icon's behalf;
// a click on it posts nClickMessage (0: none offered).
void NotifyNewMail(CWnd& owner, HICON hIcon, int nNewMessages, const CString& strServer,
                   const std::vector<mailcheck::MailSender>& senders, UINT nClickMessage) {
    CString title;
    title.LoadString(res::IDS_NEW_MAIL_TITLE);
    const CString text = NewMailText(nNewMessages, strServer, senders);
    CString action;
    action.LoadString(res::IDS_OPEN_MAIL_ACTION);
    ShowNotification(owner.GetSafeHwnd(), res::IDR_TRAY_MENU, hIcon, title, text, nClickMessage,
                     action);
}

// The platform's tip holds 63 characters.
constexpr std::size_t kTipLength = 63;

// The server field names a server reached without TLS.
bool IsPlain(const CString& strServer, int nPort) {
    mailcheck::ServerAddress address;
    return mailcheck::ParseServerAddress(strServer, nPort, address) && !address.bTls;
}

// The tip after a check: the count and when it was seen (and, where the password
// went in the clear, that it did), or the failure's first line (cut to what the tip
// holds) and when it happened.
CString TipAfter(const CheckResult& result, bool bPlain) {
    const CString time = GetTimeOfDayText();
    CString tip;
    if (result.nCount >= 0) {
        AfxFormatString2(tip, result.nCount == 1 ? res::IDS_TIP_ONE_MESSAGE : res::IDS_TIP_MESSAGES,
                         std::to_string(result.nCount).c_str(), time);
        // The count comes first: the note only where the tip still holds it.
        CString noted;
        if (bPlain)
            AfxFormatString2(noted, res::IDS_TIP_NOT_ENCRYPTED, tip, "");
        return bPlain && noted.View().size() <= kTipLength ? noted : tip;
    }
    const std::string shownFailure = res::ShownFailure(result.strError.View());
    std::string_view failure = shownFailure;
    failure = failure.substr(0, failure.find('\n'));
    AfxFormatString2(tip, res::IDS_TIP_FAILED, "", time);
    const std::size_t room = tip.View().size() < kTipLength ? kTipLength - tip.View().size() : 0;
    std::string shown(failure);
    if (shown.size() > room)
        shown = shown.substr(0, room >= 3 ? room - 3 : 0) + "...";
    AfxFormatString2(tip, res::IDS_TIP_FAILED, shown.c_str(), time);
    return tip;
}

} // namespace

CCheckCycle::CCheckCycle(CWnd& window, tray::CTrayIcon& trayIcon, const BOOL& bPlaySound,
                         const BOOL& bShowSenders, const HICON& hNotificationIcon)
    : m_window(window), m_trayIcon(trayIcon), m_bPlaySound(bPlaySound),
      m_bShowSenders(bShowSenders), m_hNotificationIcon(hNotificationIcon) {}

CCheckCycle::~CCheckCycle() {
    // The window is gone by now: the check's socket is let go at once, without a
    // QUIT that could delay the end, and its thread is given a bound to finish.
    if (m_job) {
        m_job->Abort();
        m_worker.Join(kAbandonWaitMs);
    }
}

void CCheckCycle::Arm(const CString& strServer, int nPort, const CString& strUser,
                      const CString& strPassword, int nCheckMinutes, UINT nFirstCheckDelayMs) {
    if (!m_bWatching) {
        m_bWatching = TRUE;
        WatchPowerEvents(m_window.GetSafeHwnd());
        WatchNetwork(m_window.GetSafeHwnd(), res::WM_NETWORK_CHANGED);
    }
    m_bArmed = TRUE;
    m_bSkippedOffline = FALSE;
    TakeReferenceFor(strServer, strUser);
    m_strServer = strServer;
    m_nPort = nPort;
    m_strUser = strUser;
    m_strPassword = strPassword;
    m_nCheckMinutes = nCheckMinutes;
    BOOL bPending = FALSE;
    TakeSignIn(StoredSignInFor(TRUE, &bPending));
    m_window.KillTimer(CHECK_TIMER);
    m_window.SetTimer(CHECK_TIMER, static_cast<UINT>(m_nCheckMinutes) * kMsPerMinute, nullptr);
    m_window.KillTimer(FIRST_CHECK_TIMER);
    // A check still asking with the account of before would only delay the one asked for.
    Abandon();
    if (nFirstCheckDelayMs == 0)
        BeginCheck();
    else
        m_window.SetTimer(FIRST_CHECK_TIMER, nFirstCheckDelayMs, nullptr);
}

void CCheckCycle::TakeReferenceFor(const CString& strServer, const CString& strUser) {
    if (m_bReferenceFor && strServer == m_strReferenceServer && strUser == m_strReferenceUser)
        return;
    // Another account starts afresh, unless the cache knows it.
    if (m_bReferenceFor) {
        m_nLastCount = 0;
        m_record.reset();
        m_bUnseen = FALSE;
    }
    m_bReferenceFor = TRUE;
    m_strReferenceServer = strServer;
    m_strReferenceUser = strUser;
    // Read by the next check, off the window's thread: a long list takes its time.
    m_bRecordToLoad = TRUE;
}

std::optional<CCheckCycle::SignIn> CCheckCycle::StoredSignInFor(BOOL bMayAsk,
                                                                BOOL* pPending) const {
    *pPending = FALSE;
    const mailcheck::MailProvider* provider = m_signInTestHooks.provider;
    if (!provider)
        provider = ProviderOfServer(m_strServer, m_nPort);
    if (!provider)
        return std::nullopt;
    CWinApp* app = AfxGetApp();
    auto stored = settings::LoadSignIn(app, bMayAsk, pPending);
    if (!stored || !IsSignInFor(*stored, *provider, m_strUser))
        return std::nullopt;
    SignIn signIn;
    signIn.stored = std::move(*stored);
    signIn.client = SignInClientFor(*provider, app);
    // Without an id the provider hears nothing from this build: the password as before.
    if (signIn.client.clientId.empty())
        return std::nullopt;
    return signIn;
}

void CCheckCycle::TakeSignIn(std::optional<SignIn> signIn) {
    const bool same = m_signIn && signIn &&
                      signIn->stored.strRefreshToken == m_signIn->stored.strRefreshToken &&
                      signIn->client.clientId == m_signIn->client.clientId &&
                      signIn->client.tokenUrl == m_signIn->client.tokenUrl;
    if (same)
        return; // its access token stays, and so does a refusal
    // A new sign-in is told again when the provider refuses it too.
    if (m_bSignInRefused && m_strToldFailure == kSignInAgain)
        m_strToldFailure.Empty();
    m_bSignInRefused = FALSE;
    m_signIn = std::move(signIn);
    if (m_signIn && m_handedOver &&
        m_handedOver->strRefreshToken == m_signIn->stored.strRefreshToken)
        m_signIn->accessToken = m_handedOver->accessToken;
    m_handedOver.reset();
}

void CCheckCycle::HandOverAccessToken(const CString& strRefreshToken,
                                      oauth::CAccessToken accessToken) {
    m_handedOver = HandedOver{strRefreshToken, std::move(accessToken)};
}

void CCheckCycle::AfterSignIn(const CheckResult& result) {
    if (result.renewed)
        m_signIn->accessToken = *result.renewed;
    if (!result.strRotatedRefreshToken.IsEmpty()) {
        // The provider may have retired the old one: the new one is kept in memory
        // even when the store cannot take it.
        m_signIn->stored.strRefreshToken = result.strRotatedRefreshToken;
        settings::SaveSignIn(AfxGetApp(), m_signIn->stored);
    }
    if (result.refreshFailure == oauth::Failure::InvalidGrant) {
        m_bSignInRefused = TRUE;
        m_signIn->accessToken.Forget();
    }
    // A token that the server no longer takes is renewed at the next check.
    if (result.bTokenRefused)
        m_signIn->accessToken.Forget();
}

void CCheckCycle::MarkSeen() {
    const BOOL bWasUnseen = m_bUnseen;
    m_bUnseen = FALSE;
    // A check under way shows its own result.
    if (!bWasUnseen || m_bCheckRunning)
        return;
    m_window.KillTimer(REVERT_TIMER);
    ShowIcon(res::IDI_IDLE);
}

BOOL CCheckCycle::OnTimer(UINT_PTR nIDEvent) {
    switch (nIDEvent) {
    case CHECK_TIMER:
        BeginCheck();
        return TRUE;
    case REVERT_TIMER:
        // New mail shown since stays until it is seen.
        if (!m_bUnseen)
            ShowIcon(res::IDI_IDLE);
        m_window.KillTimer(REVERT_TIMER);
        return TRUE;
    case FIRST_CHECK_TIMER:
        // The period counts from this check on.
        m_window.KillTimer(FIRST_CHECK_TIMER);
        m_window.KillTimer(CHECK_TIMER);
        m_window.SetTimer(CHECK_TIMER, static_cast<UINT>(m_nCheckMinutes) * kMsPerMinute, nullptr);
        BeginCheck();
        return TRUE;
    case ANIMATION_TIMER:
        OnAnimationTick();
        return TRUE;
    case NETWORK_BACK_TIMER:
        m_window.KillTimer(NETWORK_BACK_TIMER);
        BeginCheck();
        return TRUE;
    default:
        return FALSE;
    }
}

void CCheckCycle::CheckNow() {
    if (m_bArmed)
        BeginCheck();
}

void CCheckCycle::OnPowerBroadcast(WPARAM event) {
    if (event != PBT_APMRESUMEAUTOMATIC || !m_bArmed)
        return;
    // What was asked before the sleep will not be answered: no box for it. The
    // network needs a moment after waking, as after a start at login.
    Abandon();
    m_window.KillTimer(CHECK_TIMER);
    m_window.KillTimer(NETWORK_BACK_TIMER);
    m_window.SetTimer(FIRST_CHECK_TIMER, kFirstCheckDelayMs, nullptr);
}

void CCheckCycle::OnNetworkChanged(WPARAM state) {
    if (static_cast<NetworkState>(state) != NetworkState::Online || !m_bSkippedOffline || !m_bArmed)
        return;
    m_bSkippedOffline = FALSE;
    m_window.SetTimer(NETWORK_BACK_TIMER, kNetworkBackDelayMs, nullptr);
}

BOOL CCheckCycle::IsServerLocal() const {
    mailcheck::ServerAddress address;
    if (!mailcheck::ParseServerAddress(m_strServer, m_nPort, address))
        return FALSE;
    return mailcheck::IsOnThisMachine(address.strHost.View()) ? TRUE : FALSE;
}

void CCheckCycle::BeginCheck() {
    // One check at a time: a tick that comes due while one runs, or while its box is
    // open, is dropped; the next check comes at the next tick.
    if (m_bCheckRunning)
        return;
    // A sign-in refused for good is not offered to the provider again: checks wait,
    // quietly, until a new one is stored.
    if (m_bSignInRefused) {
        // A keyring locked meanwhile tells nothing of a new sign-in.
        BOOL bPending = FALSE;
        auto stored = StoredSignInFor(FALSE, &bPending);
        if (!bPending)
            TakeSignIn(std::move(stored));
        if (m_bSignInRefused)
            return;
    }
    // Offline, a check could only fail: it is skipped, quietly, and the network's
    // return brings one.
    if (GetNetworkState() == NetworkState::Offline && !IsServerLocal()) {
        m_bSkippedOffline = TRUE;
        CString tip;
        tip.LoadString(res::IDS_TIP_OFFLINE);
        m_trayIcon.SetTip(tip);
        return;
    }
    m_bCheckRunning = TRUE;
    m_bResultArrived = FALSE;
    ++m_nCheckNumber;

    auto job = std::make_shared<Job>();
    job->client.SetServer(m_strServer, m_nPort);
    job->client.SetCredentials(m_strUser, m_strPassword);
    job->check.nLastCount = m_nLastCount;
    job->check.last = m_record;
    job->check.bLoadRecord = m_bRecordToLoad != FALSE;
    job->check.bShowSenders = m_bShowSenders;
    if (m_signIn) {
        job->check.signIn = SignInUse{m_signIn->client, m_signIn->stored.strRefreshToken,
                                      m_signIn->accessToken, m_signInTestHooks.refresh};
        job->check.pCancel = &job->cancel;
    }
    m_job = job;
    if (!m_worker.Start([job] { job->Run(); }, m_window.GetSafeHwnd(), res::WM_CHECK_DONE,
                        m_nCheckNumber)) {
        // No thread to ask with: the check fails as a client without a socket does.
        m_job->result.strError = mailcheck::CPop3Client::kCreateFailed;
        m_bResultArrived = TRUE;
    }

    ShowIcon(res::IDI_CHECKING);
    m_nAnimationFrame = 1;
    m_window.SetTimer(ANIMATION_TIMER, kAnimationPauseMs, nullptr);
}

void CCheckCycle::OnAnimationTick() {
    if (m_nAnimationFrame == 0) {
        m_window.KillTimer(ANIMATION_TIMER);
        return;
    }
    // Checking, idle, checking, idle, checking: the last frame stays up until the
    // check's result.
    ++m_nAnimationFrame;
    ShowIcon(m_nAnimationFrame % 2 == 0 ? res::IDI_IDLE : res::IDI_CHECKING);
    if (m_nAnimationFrame < 5)
        return;
    m_window.KillTimer(ANIMATION_TIMER);
    m_nAnimationFrame = 0;
    if (m_bResultArrived)
        FinishCheck();
}

void CCheckCycle::OnCheckDone(WPARAM wParam) {
    // An abandoned check's word comes too late: a newer check, or none, runs now.
    if (!m_bCheckRunning || !m_job || wParam != m_nCheckNumber || m_bResultArrived)
        return;
    // The worker wrote its result before it said so; joining orders the reads after.
    m_worker.Join(0);
    m_bResultArrived = TRUE;
    if (m_nAnimationFrame == 0)
        FinishCheck();
}

void CCheckCycle::FinishCheck() {
    const CheckResult result = std::move(m_job->result);
    const CString strServer = m_job->client.GetServer();
    const bool bPlain = IsPlain(strServer, m_job->client.GetPort());
    m_job.reset();
    m_worker.Detach();
    if (m_signIn)
        AfterSignIn(result);

    // A failure is told once: the same failure at later checks (offline for a while)
    // shows no box until a check succeeds or fails otherwise.
    if (!result.bConnected && result.strError != m_strToldFailure) {
        m_strToldFailure = result.strError;
        CString caption;
        caption.LoadString(res::IDS_CONNECTION_ERROR_CAPTION);
        m_window.MessageBox(res::ShownFailure(result.strError.View()).c_str(), caption,
                            MB_ICONERROR);
    }

    if (result.bRecordLoaded) {
        m_bRecordToLoad = FALSE;
        if (result.loaded) {
            m_record = result.loaded;
            m_nLastCount = result.loaded->nCount;
        }
    }
    const int count = result.nCount;
    if (count >= 0 && result.nNew > 0) {
        m_bUnseen = TRUE;
        ShowIcon(res::IDI_NEW_MAIL);
        NotifyNewMail(m_window, m_hNotificationIcon, result.nNew, strServer, result.senders,
                      m_nNotificationClickMessage);
        if (m_bPlaySound)
            PlaySound(MAKEINTRESOURCE(static_cast<WORD>(res::IDR_NEW_MAIL_WAVE)),
                      nullptr /* the program's own module */, SND_RESOURCE | SND_ASYNC);
    } else if (m_bUnseen) {
        // Mail the user has not seen yet is still there to see: no flash of "none".
        ShowIcon(res::IDI_NEW_MAIL);
    } else {
        m_window.SetTimer(REVERT_TIMER, kRevertMs, nullptr);
        ShowIcon(res::IDI_NO_NEW_MAIL);
    }
    // A check that got no count (offline for a while, a server's hiccup) keeps the
    // reference: mail already seen is not announced again when the server is back.
    if (count >= 0) {
        m_nLastCount = count;
        if (result.record)
            m_record = result.record;
        m_strToldFailure.Empty();
    }
    m_trayIcon.SetTip(TipAfter(result, bPlain));
    m_bCheckRunning = FALSE;
}

void CCheckCycle::Abandon() {
    if (!m_job)
        return;     // none in flight (or its result is being shown: it ends on its own)
    m_job->Abort(); // its thread ends at once, and says so to no one
    m_job.reset();
    m_worker.Detach();
    m_window.KillTimer(ANIMATION_TIMER);
    m_nAnimationFrame = 0;
    m_bResultArrived = FALSE;
    m_bCheckRunning = FALSE;
    ShowIcon(m_bUnseen ? res::IDI_NEW_MAIL : res::IDI_IDLE);
}

void CCheckCycle::ShowIcon(unsigned iconId) {
    m_nShownIcon = iconId;
    m_trayIcon.ChangeIcon(static_cast<WORD>(iconId));
}

} // namespace app
