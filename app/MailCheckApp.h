// The application: starts the main window and ends the program when it ends.
#pragma once

#include "framework/App.h"

using namespace afx;

class CMailCheckApp : public CWinApp {
public:
    CMailCheckApp() = default;
    ~CMailCheckApp() override;

    BOOL InitInstance() override;
};
