#include "app/MailCheckApp.h"

#include "app/MailCheckDlg.h"
#include "settings/SettingsStore.h"

using namespace afx;

CMailCheckApp::~CMailCheckApp() = default;

BOOL CMailCheckApp::InitInstance() {
    Enable3dControlsStatic();
    SetRegistryKey(settings::kRegistryKey);

    CMailCheckDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;

    // The modal main window was the whole program: no message loop follows.
    return FALSE;
}
