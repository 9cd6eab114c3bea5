// The program's entry point. Each backend supplies the platform's own (main on
// Linux, WinMain on Windows): it sets up the toolkit and calls AfxWinMain.
#pragma once

namespace afx {

// Runs the one application object's start-up (CWinApp::InitInstance). The
// program's start-up runs its main window modally and returns false, so no
// application message loop follows. The exit status carries no meaning: 0.
int AfxWinMain();

} // namespace afx
