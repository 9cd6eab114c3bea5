#include "app/MailCheckDlg.h"

#include "framework/Icon.h"
#include "res/Resource.h"
#include "settings/Defaults.h"

CMailCheckDlg::CMailCheckDlg(CWnd* pParent)
    : CDialog(res::IDD_MAIN, pParent), m_strServer(settings::kDefaultServer),
      m_strUser(settings::kDefaultUser), m_strPassword(settings::kDefaultPassword),
      m_nCheckMinutes(settings::kDefaultCheckMinutes), m_bPlaySound(settings::kDefaultPlaySound),
      m_hIcon(LoadIcon(res::IDI_APP)), m_nLastCount(0) {}

CMailCheckDlg::~CMailCheckDlg() = default;
