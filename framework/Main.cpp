#include "framework/Main.h"

#include "framework/App.h"

namespace afx {

int AfxWinMain() {
    if (CWinApp* app = AfxGetApp())
        app->InitInstance();
    return 0;
}

} // namespace afx
