// The application: starts the main window and ends the program when it ends.
#pragma once

#include "framework/App.h"

class CMailCheckApp : public afx::CWinApp {
public:
    CMailCheckApp() = default;
    ~CMailCheckApp() override;

    afx::BOOL InitInstance() override;
};
