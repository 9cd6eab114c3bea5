// The application: one running copy per user; starts the main window and ends the
// program when it ends.
#pragma once

#include "framework/App.h"

namespace app {

class CMailCheckApp : public afx::CWinApp {
public:
    CMailCheckApp() = default;
    ~CMailCheckApp() override;

    afx::BOOL InitInstance() override;
    // 0, but 1 when the exit option found a running copy that did not end.
    int ExitInstance() override;

private:
    // A copy runs already: it is asked to come forward (not at the start at login,
    // which then ends quietly) or, with the exit option, to end. TRUE when this
    // start ends here; FALSE when the running copy ended meanwhile and this one
    // may take its place.
    afx::BOOL HandOverToRunningCopy(afx::BOOL bTray, afx::BOOL bExit);

    int m_nExitCode = 0;
};

} // namespace app
