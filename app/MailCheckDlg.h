// The main window: the settings form, owner of the tray icon, the POP3 client
// and the check cycle. Its members are defined where their behaviour lives:
// settings/ (the record, its exchange and store), mailcheck/ (the check cycle),
// app/ (construction, initialisation and routing).
#pragma once

#include "framework/Dialog.h"
#include "mailcheck/Pop3Client.h"
#include "tray/TrayIcon.h"

using namespace afx;

class CMailCheckDlg : public CDialog {
public:
    explicit CMailCheckDlg(CWnd* pParent = nullptr);
    ~CMailCheckDlg() override;

    // Settings record
    CString m_strServer;
    CString m_strUser;
    CString m_strPassword;
    int m_nCheckMinutes;
    BOOL m_bPlaySound;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

public: // reached by the routing table, and by tests
    void LoadSettings();
    void SaveSettings();
    // Hide and Check's first step while the stored password is pending: it is
    // opened again, the user asked to unlock the keyring where needed.
    void OpenPendingPassword();

    void OnHideAndCheck();
    void OnTimer(UINT_PTR nIDEvent);
    void CheckMailbox();

    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnClose();
    void OnShowHide();
    LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);

    // Hide and Check's hide step: into the tray, or, where no tray host shows the
    // icon, minimized, so that the program stays within the user's reach.
    void HideIntoTray();

    HICON m_hIcon;
    CTrayIcon m_trayIcon;
    CPop3Client m_pop3;
    int m_nLastCount;

private:
    // The stored password could not be opened at the start for a reason that may
    // pass (a locked keyring): until the user types one, it is kept as stored.
    BOOL m_bPasswordPending = FALSE;
    // A check runs (its error box may be open); a CHECK_TIMER tick waits for its end.
    BOOL m_bCheckRunning = FALSE;
    BOOL m_bCheckWaiting = FALSE;
};
