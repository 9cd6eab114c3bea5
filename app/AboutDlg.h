// The About box.
#pragma once

#include "framework/Dialog.h"

namespace app {

// Shows a fixed dialog template modally, with no state of its own.
class CAboutDlg : public afx::CDialog {
public:
    CAboutDlg();
    ~CAboutDlg() override;

protected:
    void DoDataExchange(afx::CDataExchange* pDX) override;
};

} // namespace app
