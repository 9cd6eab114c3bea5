// The About box.
#pragma once

#include "framework/Dialog.h"

using namespace afx;

class CAboutDlg : public CDialog {
public:
    CAboutDlg();
    ~CAboutDlg() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
