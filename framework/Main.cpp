#include "framework/Main.h"

#include "framework/App.h"

namespace afx {

int AfxWinMain(LPCTSTR lpCmdLine) {
    if (CWinApp* app = AfxGetApp()) {
        app->SetCmdLine(lpCmdLine);
        app->InitInstance();
        return app->ExitInstance();
    }
    return 0;
}

} // namespace afx
