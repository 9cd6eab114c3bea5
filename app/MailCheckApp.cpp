#include "app/MailCheckApp.h"

#include "app/CommandLine.h"
#include "app/MailCheckDlg.h"
#include "framework/Instance.h"
#include "res/Resource.h"
#include "settings/SettingsStore.h"

using namespace afx;

namespace app {

CMailCheckApp::~CMailCheckApp() = default;

BOOL CMailCheckApp::InitInstance() {
    Enable3dControlsStatic();
    SetRegistryKey(settings::kRegistryKey);
    m_nExitCode = 0;

    const app::CommandLine options = app::ReadCommandLine(m_lpCmdLine ? m_lpCmdLine : "");
    InstanceClaim claim = ClaimInstance(m_pszAppName);
    if (claim == InstanceClaim::Running) {
        if (HandOverToRunningCopy(options.bTray, options.bExit))
            return FALSE;
        claim = ClaimInstance(m_pszAppName);
        if (claim == InstanceClaim::Running)
            return FALSE; // yet another start came first, and takes the requests
    }
    // None ran: nothing to end, and no window either.
    if (options.bExit)
        return FALSE;

    CMailCheckDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;

    // The modal main window was the whole program: no message loop follows.
    return FALSE;
}

BOOL CMailCheckApp::HandOverToRunningCopy(BOOL bTray, BOOL bExit) {
    if (bExit) {
        SendInstanceRequest(m_pszAppName, INSTANCE_EXIT, res::kInstanceRequestMs);
        // A copy that did not take the request may have been ending already.
        m_nExitCode = WaitForNoInstance(m_pszAppName, res::kInstanceExitWaitMs) ? 0 : 1;
        return TRUE;
    }
    if (bTray)
        return TRUE;
    if (SendInstanceRequest(m_pszAppName, INSTANCE_SHOW, res::kInstanceRequestMs))
        return TRUE;
    // Not taken: the running copy may have just ended.
    return WaitForNoInstance(m_pszAppName, 0) ? FALSE : TRUE;
}

int CMailCheckApp::ExitInstance() {
    return m_nExitCode;
}

} // namespace app
