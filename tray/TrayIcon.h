// One icon in the shell's notification area, on behalf of an owner window.
#pragma once

#include "framework/Object.h"
#include "framework/Shell.h"
#include "framework/Wnd.h"

#include <functional>
#include <set>

namespace tray {

class CTrayIcon : public afx::CObject {
    DECLARE_DYNAMIC(CTrayIcon)

public:
    CTrayIcon();
    ~CTrayIcon() override;
    // Copying is barred because the destructor removes the icon: a copy's end would take it from
    // the original too.
    CTrayIcon(const CTrayIcon&) = delete;
    CTrayIcon& operator=(const CTrayIcon&) = delete;

    afx::BOOL AddIcon(afx::CWnd* pWnd, afx::UINT uCallbackMessage, afx::LPCTSTR szTip,
                      afx::HICON hIcon, afx::UINT uID);
    afx::BOOL ChangeIcon(afx::HICON hIcon);
    afx::BOOL ChangeIcon(afx::WORD wIconId);
    // A tip longer than the platform's 63 characters is cut there.
    afx::BOOL SetTip(afx::LPCTSTR szTip);
    void DeleteIcon();
    // A single left click on the icon calls onClick (the double-click still runs the
    // menu's first command).
    void SetOnClick(std::function<void()> onClick) { m_onClick = std::move(onClick); }
    // Greys (or enables again) a command of the icon's menu: in each popup it opens,
    // and in the menu a tray host draws itself, at once.
    void EnableMenuItem(afx::UINT nCommand, afx::BOOL bEnable);
    // The command a click on the icon's balloon (its notification) runs; 0: none.
    void SetBalloonCommand(afx::UINT nCommand) { m_nBalloonCommand = nCommand; }
    virtual afx::LRESULT OnTrayNotification(afx::WPARAM wParam, afx::LPARAM lParam);

protected:
    void CopyTip(afx::LPCTSTR szTip);
    void ApplyGreyed(afx::HMENU hPopup) const;

    afx::BOOL m_bEnabled;
    afx::NOTIFYICONDATA m_nid;
    std::function<void()> m_onClick;
    std::set<afx::UINT> m_greyed;
    afx::UINT m_nBalloonCommand = 0;
};

} // namespace tray
