#include "app/AboutDlg.h"

#include "res/Resource.h"

using namespace afx;

namespace app {

CAboutDlg::CAboutDlg() : CDialog(res::IDD_ABOUTBOX) {}

CAboutDlg::~CAboutDlg() = default;

// The box shows only fixed texts: nothing to exchange.
void CAboutDlg::DoDataExchange(CDataExchange* /*pDX*/) {}

} // namespace app
