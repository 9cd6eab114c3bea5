// One icon in the shell's notification area, on behalf of an owner window.
#pragma once

#include "framework/Object.h"
#include "framework/Shell.h"
#include "framework/Wnd.h"

using namespace afx;

class CTrayIcon : public CObject {
    DECLARE_DYNAMIC(CTrayIcon)

public:
    CTrayIcon();
    ~CTrayIcon() override;
    CTrayIcon(const CTrayIcon&) = delete;
    CTrayIcon& operator=(const CTrayIcon&) = delete;

    BOOL AddIcon(CWnd* pWnd, UINT uCallbackMessage, LPCTSTR szTip, HICON hIcon, UINT uID);
    BOOL ChangeIcon(HICON hIcon);
    BOOL ChangeIcon(WORD wIconId);
    void DeleteIcon();
    virtual LRESULT OnTrayNotification(WPARAM wParam, LPARAM lParam);

protected:
    BOOL m_bEnabled;
    NOTIFYICONDATA m_nid;
};
