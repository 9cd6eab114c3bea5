// A later start's request to this running copy (app/MailCheckApp.cpp sends it):
// the window brought forward as Show/Hide shows it, never hidden by it; or the
// program ended as Exit ends it, the form validated and saved first.
#include "app/MailCheckDlg.h"

#include "framework/Instance.h"

using namespace afx;

namespace app {

LRESULT CMailCheckDlg::OnInstanceRequest(WPARAM wParam, LPARAM /*lParam*/) {
    switch (wParam) {
    case INSTANCE_SHOW:
        ShowWindow(SW_SHOW);
        if (IsIconic())
            ShowWindow(SW_RESTORE);
        SetForegroundWindow();
        return 1;
    case INSTANCE_EXIT:
        OnOK();
        return 1;
    default:
        return 0;
    }
}

} // namespace app
