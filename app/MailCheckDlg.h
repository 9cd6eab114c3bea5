// The main window: the settings form, owner of the tray icon, the POP3 client
// and the check cycle. Its members are defined in app/, one file per behaviour:
// MailCheckDlg.cpp (construction, initialisation, routing), _Exchange.cpp,
// _LoadSaveSettings.cpp, _Notes.cpp, _Exit.cpp, _CheckCycle.cpp (Hide and Check, and the
// routing to the check cycle, app/CheckCycle.h), _StartInTray.cpp, _OpenMail.cpp,
// _SignIn.cpp.
#pragma once

#include "app/CheckCycle.h"
#include "app/TlsProbe.h"
#include "framework/Dialog.h"
#include "oauth/SignIn.h"
#include "tray/TrayIcon.h"

namespace mailcheck {
struct MailProvider;
}

namespace app {

class CMailCheckDlg : public afx::CDialog {
public:
    explicit CMailCheckDlg(afx::CWnd* pParent = nullptr);
    ~CMailCheckDlg() override;

protected:
    void DoDataExchange(afx::CDataExchange* pDX) override;
    afx::BOOL OnInitDialog() override;
    void OnOK() override;
    afx::LRESULT WindowProc(afx::UINT message, afx::WPARAM wParam, afx::LPARAM lParam) override;

private:
    // The message map (MailCheckDlg.cpp) calls the handlers below; the tests reach the
    // state through tests/app/MailCheckDlgTestAccess.h.
    friend struct MailCheckDlgRoutes;
    friend struct MailCheckDlgTestAccess;

    // Settings record
    afx::CString m_strServer;
    afx::CString m_strUser;
    afx::CString m_strPassword;
    int m_nCheckMinutes;
    afx::BOOL m_bPlaySound;
    afx::BOOL m_bShowSenders;
    afx::CString m_strOpenMailWith; // empty: the desktop's default mail program

    void LoadSettings();
    void SaveSettings();
    // Hide and Check's first step while the stored password is pending: it is
    // opened again, the user asked to unlock the keyring where needed.
    void OpenPendingPassword();

    void OnHideAndCheck();
    void OnTimer(afx::UINT_PTR nIDEvent);
    // The tray menu's Check Now.
    void OnCheckNow();

    void OnSysCommand(afx::UINT nID, afx::LPARAM lParam);
    void OnPaint();
    afx::HCURSOR OnQueryDragIcon();
    void OnClose();
    void OnShowHide();
    afx::LRESULT OnTrayNotify(afx::WPARAM wParam, afx::LPARAM lParam);
    // Open Mail (the tray menu, a click on the notification): what "Open mail with"
    // names, else the desktop's default mail program; once it started, the new mail
    // counts as seen.
    void OnOpenMail();
    // Open Mail offered (in the menu, on the notification) only where it can open
    // something: after the settings are loaded and at each Hide and Check.
    void OfferOpenMail();
    // WM_INSTANCE_REQUEST: a later start's request (wParam, framework/Instance.h).
    afx::LRESULT OnInstanceRequest(afx::WPARAM wParam, afx::LPARAM lParam);

    // The notes under the server and password fields, for what the form holds now
    // (also as the server field is typed).
    void ShowNotes();
    // Hide and Check with a server named without TLS, away from this machine: whether
    // it answers securely on the POP3S port is asked, for the server note to offer.
    void ProbeSecureServer();
    // WM_TLS_PROBE_DONE: the probe's word, and the note it changes.
    void OnTlsProbeDone(afx::WPARAM wParam);

    // The sign-in button and the password's note, for what the server and user fields
    // hold now (as they are typed): offered for a known provider's server; Cancel
    // while a sign-in waits; Sign out once the store holds one for the account.
    void ShowSignIn();
    // The button: signs in (the browser opens; the window goes on), cancels, or signs
    // out (the store forgets the sign-in; checks use the password).
    void OnSignIn();
    // WM_SIGN_IN_DONE: the sign-in stored, or one box saying why not.
    void OnSignInDone(afx::WPARAM wParam);
    // The provider whose server the server field names now (null for none), and the
    // user field's text: the members follow only at Hide and Check.
    const mailcheck::MailProvider* ProviderOfFields(afx::CString& strUser) const;
    // The store holds a sign-in at the provider for the user name.
    afx::BOOL IsSignedIn(const mailcheck::MailProvider& provider,
                         const afx::CString& strUser) const;

    // Hide and Check's hide step: into the tray, or, where no tray host shows the
    // icon, minimized, so that the program stays within the user's reach.
    void HideIntoTray();

    // The start at login (the command line's --tray or /tray): into the tray
    // without showing the window, when the stored settings allow a check. TRUE
    // when it went there.
    afx::BOOL StartInTray();
    // Whether the minutes are a period that Hide and Check's validation accepts
    // (DoDataExchange says why not; the start at login asks without a message).
    afx::BOOL CheckMinutesAllowed() const;

    // Hide and Check; the first check after nFirstCheckDelayMs.
    void HideAndCheck(afx::UINT nFirstCheckDelayMs);

    afx::HICON m_hIcon;
    tray::CTrayIcon m_trayIcon;
    // The client, the reference count and the running check.
    app::CCheckCycle m_checkCycle;
    app::CTlsProbe m_tlsProbe{*this};

    // The stored password could not be opened at the start for a reason that may
    // pass (a locked keyring): until the user types one, it is kept as stored.
    afx::BOOL m_bPasswordPending = afx::FALSE;

    oauth::CSignIn m_signIn;
    // A sign-in waits for the browser: at this provider, for this user name.
    afx::BOOL m_bSigningIn = afx::FALSE;
    const mailcheck::MailProvider* m_pSignInProvider = nullptr;
    afx::CString m_strSignInUser;
};

} // namespace app
