// The start at login. The autostart entries start the program with "--tray"
// (Linux) or "/tray" (Windows; app/CommandLine.h reads them). With stored
// settings that pass Hide and Check's validation and a stored password, the
// window is never shown: the program goes to the tray as Hide and Check sends
// it there, and checks once soon after the start, when network and keyring are
// likely up, before the period's first tick. Otherwise the form opens as at
// every start.
#include "app/MailCheckDlg.h"

#include "app/CheckCycle.h"
#include "app/CommandLine.h"
#include "framework/App.h"

using namespace afx;

namespace app {

BOOL CMailCheckDlg::StartInTray() {
    const CWinApp* app = AfxGetApp();
    if (!app || !app->m_lpCmdLine || !app::ReadCommandLine(app->m_lpCmdLine).bTray)
        return FALSE;
    // Hide and Check's validation of the loaded values, without its message: the
    // minutes are all the form validates. A check without a password could only
    // fail; the form asks for one.
    if (!CheckMinutesAllowed() || m_strPassword.IsEmpty())
        return FALSE;
    StartHidden();
    HideAndCheck(app::kFirstCheckDelayMs);
    return TRUE;
}

} // namespace app
