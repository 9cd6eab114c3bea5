// The program's entry point. Each backend supplies the platform's own (main on
// Linux, WinMain on Windows): it sets up the toolkit and calls AfxWinMain.
#pragma once

#include "framework/Types.h"

namespace afx {

// Hands the command line (after the program's name) to the one application
// object and runs its start-up (CWinApp::InitInstance). The program's start-up
// runs its main window modally and returns false, so no application message
// loop follows. The exit status is CWinApp::ExitInstance's.
int AfxWinMain(LPCTSTR lpCmdLine);

} // namespace afx
