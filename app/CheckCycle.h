// The check cycle: Hide and Check arms CHECK_TIMER and checks at once; each check
// animates the tray icon by ANIMATION_TIMER while the mailbox is asked on a worker
// thread, and the count it brings back, against the previous one, decides between
// the new-mail icon (with the desktop notification and the sound) and the
// no-new-mail icon that REVERT_TIMER undoes. New mail is told by the messages' unique
// ids where the server lists them (by the count where not), against what the last
// successful check saw, which the user's cache keeps across a restart; its icon
// stays until the user has seen it (MarkSeen). Where the store holds a sign-in for
// the account at its provider, checks sign in with an access token, kept in memory
// and renewed only when it is due; a sign-in that the provider refuses for good is
// told once, and checks wait until a new one is stored. The window routes its timers
// and the worker's message here; only the window's thread calls in.
#pragma once

#include "app/MailboxCheck.h"
#include "app/MailboxRecord.h"
#include "framework/String.h"
#include "framework/Types.h"
#include "framework/Worker.h"

#include "mailcheck/MailHeader.h"
#include "settings/SignInStore.h"

#include <memory>
#include <optional>
#include <vector>

namespace mailcheck {
struct MailProvider;
}
namespace afx {
class CWnd;
}
namespace tray {
class CTrayIcon;
}

namespace app {

// The main window's timers, their periods and the animation's pause, in milliseconds.
constexpr afx::UINT CHECK_TIMER = 1;
constexpr afx::UINT REVERT_TIMER = 3;
// The one early check after a start at login or a wake from sleep, once the network
// (and the keyring) are likely up; then CHECK_TIMER starts its period anew.
constexpr afx::UINT FIRST_CHECK_TIMER = 4;
constexpr afx::UINT ANIMATION_TIMER = 5;
// The network back after a check was skipped for want of it: one check soon, once
// the system has its routes and names.
constexpr afx::UINT NETWORK_BACK_TIMER = 6;
constexpr afx::UINT kNetworkBackDelayMs = 2000;
constexpr afx::UINT kAnimationPauseMs = 250;
constexpr afx::UINT kRevertMs = 3500;
// The check period is a whole number of minutes.
constexpr afx::UINT kMsPerMinute = 60000;
constexpr afx::UINT kFirstCheckDelayMs = 15000;
// How long the program's end waits for an abandoned check's thread to let go.
constexpr afx::DWORD kAbandonWaitMs = 500;

class CCheckCycle {
public:
    // The window whose timers, boxes and notifications the cycle uses; its tray icon;
    // the Settings record's sound switch, read when new mail is found; its switch
    // for senders and subjects, read when a check begins; the icon the notification
    // shows.
    CCheckCycle(afx::CWnd& window, tray::CTrayIcon& trayIcon, const afx::BOOL& bPlaySound,
                const afx::BOOL& bShowSenders, const afx::HICON& hNotificationIcon);
    // A check in flight is abandoned; its thread is given kAbandonWaitMs to let go.
    ~CCheckCycle();
    CCheckCycle(const CCheckCycle&) = delete;
    CCheckCycle& operator=(const CCheckCycle&) = delete;

    // Hide and Check: the account and the period, taken by value, and the store's
    // sign-in for the account (the access token in memory kept while the sign-in is
    // the same). CHECK_TIMER starts its period anew; the first check comes after
    // nFirstCheckDelayMs (0: at once).
    void Arm(const afx::CString& strServer, int nPort, const afx::CString& strUser,
             const afx::CString& strPassword, int nCheckMinutes, afx::UINT nFirstCheckDelayMs);
    afx::BOOL IsArmed() const { return m_bArmed; }

    // WM_TIMER of the window: TRUE when the id was one of the cycle's.
    afx::BOOL OnTimer(afx::UINT_PTR nIDEvent);
    // The worker's message that its check has ended (wParam: the check's number).
    void OnCheckDone(afx::WPARAM wParam);
    // One check now, unless one runs.
    void CheckNow();
    // WM_POWERBROADCAST: on waking from sleep a check in flight is abandoned, without
    // its box, and the next check comes kFirstCheckDelayMs later, then every period.
    void OnPowerBroadcast(afx::WPARAM event);
    // The window's WM_NETWORK_CHANGED (wParam: the framework's NetworkState).
    void OnNetworkChanged(afx::WPARAM state);

    afx::BOOL IsCheckRunning() const { return m_bCheckRunning; }
    // The account the next check uses.
    const afx::CString& GetServer() const { return m_strServer; }
    int GetPort() const { return m_nPort; }
    const afx::CString& GetUser() const { return m_strUser; }
    const afx::CString& GetPassword() const { return m_strPassword; }

    // The user has seen the new mail (a click on the tray icon or the notification,
    // Open Mail, Show/Hide): the new-mail icon goes, and the next check that finds
    // nothing new shows the no-new-mail icon again.
    void MarkSeen();
    afx::BOOL IsNewMailUnseen() const { return m_bUnseen; }

    // Checks sign in with the store's sign-in; and it was refused, so that they wait
    // for a new one.
    afx::BOOL HasSignIn() const { return m_signIn ? afx::TRUE : afx::FALSE; }
    afx::BOOL IsSignInRefused() const { return m_bSignInRefused; }
    // Signed out: checks use the password from now on.
    void DropSignIn() { TakeSignIn(std::nullopt); }
    // A sign-in just made in the form: the access token it brought is used by the
    // checks of that sign-in (once the store's is taken at Hide and Check), so that
    // the first check does not refresh it again.
    void HandOverAccessToken(const afx::CString& strRefreshToken, oauth::CAccessToken accessToken);

    // Tests only: the program never sets them, and its form offers no way to. The
    // provider whatever the server field names (its name matched against the stored
    // sign-in's), and the refresh in place of oauth::Refresh, on the check's worker.
    struct SignInTestHooks {
        const mailcheck::MailProvider* provider = nullptr;
        RefreshCall refresh;
    } m_signInTestHooks;

    // The count of the last check that got one; 0 before the first (or the cache's,
    // for the account).
    int m_nLastCount = 0;
    // What the last successful check saw beyond its count; null before the first.
    std::shared_ptr<const MailboxRecord> m_record;
    // The message a click on the new-mail notification posts to the window (the
    // tray icon's); 0: the notification offers no click.
    afx::UINT m_nNotificationClickMessage = 0;

    struct Job; // one check, shared with its worker thread

private:
    void BeginCheck();
    // A server on this machine needs no network: it is checked also while offline.
    afx::BOOL IsServerLocal() const;
    void OnAnimationTick();
    // Both the animation and the check are over: the result is shown.
    void FinishCheck();
    void ShowIcon(unsigned iconId);
    void Abandon();
    // The reference for this account: kept when it is the one before, else the
    // cache's record of it (read by the next check), else afresh.
    void TakeReferenceFor(const afx::CString& strServer, const afx::CString& strUser);

    // A stored sign-in and what checks use of it: the provider's client, the access
    // token in memory.
    struct SignIn {
        settings::StoredSignIn stored;
        oauth::Client client;
        oauth::CAccessToken accessToken;
    };
    // The store's sign-in for the account armed, when its provider is known and this
    // build (or the user) has a client id there. With bMayAsk the keyring may prompt;
    // *pPending: the keyring held the stored one back.
    std::optional<SignIn> StoredSignInFor(afx::BOOL bMayAsk, afx::BOOL* pPending) const;
    // Takes the store's sign-in, unless it is the one in use.
    void TakeSignIn(std::optional<SignIn> signIn);
    // What a check's sign-in brought: a new access token, a rotated refresh token (to
    // the store), a refusal.
    void AfterSignIn(const CheckResult& result);

    afx::CWnd& m_window;
    tray::CTrayIcon& m_trayIcon;
    const afx::BOOL& m_bPlaySound;
    const afx::BOOL& m_bShowSenders;
    const afx::HICON& m_hNotificationIcon;

    afx::BOOL m_bArmed = afx::FALSE;
    afx::CString m_strServer;
    int m_nPort = 0;
    afx::CString m_strUser;
    afx::CString m_strPassword;
    int m_nCheckMinutes = 0;

    // From a check's start to the end of its result (its box included): a check that
    // comes due meanwhile is dropped.
    afx::BOOL m_bCheckRunning = afx::FALSE;
    afx::WPARAM m_nCheckNumber = 0;
    std::shared_ptr<Job> m_job;
    afx::CWorkerThread m_worker;
    int m_nAnimationFrame = 0; // frames shown so far; 0 when no animation runs
    unsigned m_nShownIcon = 0; // the tray icon's image as the cycle set it last
    afx::BOOL m_bResultArrived = afx::FALSE;
    // The failure whose box was shown last; the same failure again shows none.
    afx::CString m_strToldFailure;
    afx::BOOL m_bWatching = afx::FALSE; // sleep and the network are watched
    // A check was skipped for want of a network: its return brings one soon.
    afx::BOOL m_bSkippedOffline = afx::FALSE;
    // New mail was shown and the user has not seen it yet.
    afx::BOOL m_bUnseen = afx::FALSE;
    // The reference is for this account (read from the cache at its first Arm).
    afx::BOOL m_bReferenceFor = afx::FALSE;
    afx::BOOL m_bRecordToLoad = afx::FALSE; // the next check reads the cache first
    afx::CString m_strReferenceServer;
    afx::CString m_strReferenceUser;
    std::optional<SignIn> m_signIn;
    afx::BOOL m_bSignInRefused = afx::FALSE;
    // The form's latest sign-in: its refresh token (secret) and access token.
    struct HandedOver {
        afx::CString strRefreshToken;
        oauth::CAccessToken accessToken;
    };
    std::optional<HandedOver> m_handedOver;
};

} // namespace app
