/*
 * Runs the application object's start-up and exit in order, with the resource language set before
 * InitInstance begins.
 */
#include "framework/Main.h"

#include "framework/App.h"
#include "framework/Language.h"

namespace afx {

int AfxWinMain(LPCTSTR lpCmdLine) {
    SetResourceLanguage(GetUserUiLanguage());
    if (CWinApp* app = AfxGetApp()) {
        app->SetCmdLine(lpCmdLine);
        app->InitInstance();
        return app->ExitInstance();
    }
    return 0;
}

} // namespace afx
