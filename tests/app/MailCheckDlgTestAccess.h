// The main window as the tests see it: its settings record, its tray icon and check
// cycle, and the handlers a test calls as the routing would. The window names
// MailCheckDlgTestAccess its friend; nothing else reaches its state.
#pragma once

#include "app/MailCheckDlg.h"

namespace app {

struct MailCheckDlgTestAccess {
    static afx::CString& Server(CMailCheckDlg& dlg) { return dlg.m_strServer; }
    static afx::CString& User(CMailCheckDlg& dlg) { return dlg.m_strUser; }
    static afx::CString& Password(CMailCheckDlg& dlg) { return dlg.m_strPassword; }
    static int& CheckMinutes(CMailCheckDlg& dlg) { return dlg.m_nCheckMinutes; }
    static afx::BOOL& PlaySound(CMailCheckDlg& dlg) { return dlg.m_bPlaySound; }
    static afx::BOOL& ShowSenders(CMailCheckDlg& dlg) { return dlg.m_bShowSenders; }
    static afx::CString& OpenMailWith(CMailCheckDlg& dlg) { return dlg.m_strOpenMailWith; }

    static tray::CTrayIcon& TrayIcon(CMailCheckDlg& dlg) { return dlg.m_trayIcon; }
    static CCheckCycle& CheckCycle(CMailCheckDlg& dlg) { return dlg.m_checkCycle; }

    static void LoadSettings(CMailCheckDlg& dlg) { dlg.LoadSettings(); }
    static void SaveSettings(CMailCheckDlg& dlg) { dlg.SaveSettings(); }
    static void OnHideAndCheck(CMailCheckDlg& dlg) { dlg.OnHideAndCheck(); }
};

} // namespace app
