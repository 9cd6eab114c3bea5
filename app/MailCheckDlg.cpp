// The main window's construction, initialisation, message routing and the
// handlers that are neither the settings' nor the check cycle's.
#include "app/MailCheckDlg.h"

#include "app/AboutDlg.h"
#include "app/CheckCycle.h"
#include "framework/App.h"
#include "framework/Icon.h"
#include "framework/Instance.h"
#include "framework/Paint.h"
#include "framework/Power.h"
#include "framework/SystemMenu.h"
#include "framework/TrayHost.h"
#include "res/Resource.h"
#include "settings/Defaults.h"

using namespace afx;

namespace app {

// The window's message map, in its order; what it does not name goes to the
// dialog's own handling.
struct MailCheckDlgRoutes {
    struct Route {
        UINT message;
        // For WM_COMMAND: the command id, or a control's notification (its id and code,
        // MAKEWPARAM); otherwise unused.
        UINT command;
        // A plain function pointer: the handlers capture nothing and reach the window through dlg,
        // so one table serves every instance.
        LRESULT (*handle)(CMailCheckDlg& dlg, WPARAM wParam, LPARAM lParam);
    };
    static const Route kRoutes[];
};

// WindowProc takes the first entry that matches, so of two entries for the same message and
// command the later one would not run.
constexpr MailCheckDlgRoutes::Route MailCheckDlgRoutes::kRoutes[] = {
    {WM_SYSCOMMAND, 0,
     [](CMailCheckDlg& dlg, WPARAM wParam, LPARAM lParam) -> LRESULT {
         dlg.OnSysCommand(static_cast<UINT>(wParam), lParam);
         return 0;
     }},
    {WM_PAINT, 0,
     [](CMailCheckDlg& dlg, WPARAM, LPARAM) -> LRESULT {
         dlg.OnPaint();
         return 0;
     }},
    {WM_QUERYDRAGICON, 0,
     [](CMailCheckDlg& dlg, WPARAM, LPARAM) -> LRESULT {
         // The icon handle itself is the answer to this message, so it is returned in place of 0.
         return reinterpret_cast<LRESULT>(dlg.OnQueryDragIcon());
     }},
    {WM_CLOSE, 0,
     [](CMailCheckDlg& dlg, WPARAM, LPARAM) -> LRESULT {
         dlg.OnClose();
         return 0;
     }},
    {WM_COMMAND, res::ID_SHOW_HIDE,
     [](CMailCheckDlg& dlg, WPARAM, LPARAM) -> LRESULT {
         dlg.OnShowHide();
         return 0;
     }},
    {WM_COMMAND, res::IDC_HIDE_AND_CHECK,
     [](CMailCheckDlg& dlg, WPARAM, LPARAM) -> LRESULT {
         dlg.OnHideAndCheck();
         return 0;
     }},
    {WM_TIMER, 0,
     [](CMailCheckDlg& dlg, WPARAM wParam, LPARAM) -> LRESULT {
         dlg.OnTimer(static_cast<UINT_PTR>(wParam));
         return 0;
     }},
    {WM_COMMAND, res::ID_OPEN_MAIL,
     [](CMailCheckDlg& dlg, WPARAM, LPARAM) -> LRESULT {
         dlg.OnOpenMail();
         return 0;
     }},
    {WM_COMMAND, res::ID_CHECK_NOW,
     [](CMailCheckDlg& dlg, WPARAM, LPARAM) -> LRESULT {
         dlg.OnCheckNow();
         return 0;
     }},
    {WM_POWERBROADCAST, 0,
     [](CMailCheckDlg& dlg, WPARAM wParam, LPARAM) -> LRESULT {
         dlg.m_checkCycle.OnPowerBroadcast(wParam);
         // TRUE tells the platform that the power event was handled, whichever event it was.
         return TRUE;
     }},
    {res::WM_NETWORK_CHANGED, 0,
     [](CMailCheckDlg& dlg, WPARAM wParam, LPARAM) -> LRESULT {
         dlg.m_checkCycle.OnNetworkChanged(wParam);
         return 0;
     }},
    {res::WM_CHECK_DONE, 0,
     [](CMailCheckDlg& dlg, WPARAM wParam, LPARAM) -> LRESULT {
         // wParam is the check's number, by which the cycle drops the late message of a check it
         // has abandoned.
         dlg.m_checkCycle.OnCheckDone(wParam);
         return 0;
     }},
    {res::WM_TLS_PROBE_DONE, 0,
     [](CMailCheckDlg& dlg, WPARAM wParam, LPARAM) -> LRESULT {
         dlg.OnTlsProbeDone(wParam);
         return 0;
     }},
    {WM_COMMAND, res::IDC_SIGN_IN,
     [](CMailCheckDlg& dlg, WPARAM, LPARAM) -> LRESULT {
         dlg.OnSignIn();
         return 0;
     }},
    // The notes and the sign-in button follow the server and user fields as they are
    // typed.
    {WM_COMMAND, MAKEWPARAM(static_cast<WORD>(res::IDC_SERVER), EN_CHANGE),
     [](CMailCheckDlg& dlg, WPARAM, LPARAM) -> LRESULT {
         dlg.ShowNotes();
         return 0;
     }},
    {WM_COMMAND, MAKEWPARAM(static_cast<WORD>(res::IDC_USER), EN_CHANGE),
     [](CMailCheckDlg& dlg, WPARAM, LPARAM) -> LRESULT {
         dlg.ShowSignIn();
         return 0;
     }},
    {res::WM_SIGN_IN_DONE, 0,
     [](CMailCheckDlg& dlg, WPARAM wParam, LPARAM) -> LRESULT {
         dlg.OnSignInDone(wParam);
         return 0;
     }},
    {res::WM_TRAY_NOTIFY, 0,
     [](CMailCheckDlg& dlg, WPARAM wParam, LPARAM lParam) -> LRESULT {
         return dlg.OnTrayNotify(wParam, lParam);
     }},
    {res::WM_INSTANCE_REQUEST, 0,
     [](CMailCheckDlg& dlg, WPARAM wParam,
        LPARAM lParam) -> LRESULT { return dlg.OnInstanceRequest(wParam, lParam); }},
};

namespace {

// A command from a menu, an accelerator or a button click (notification codes 0 and
// 1), or the one notification a route names.
bool IsCommand(WPARAM wParam, UINT command) {
    // A route with a high word names one control notification, so id and code must both match: the
    // server field's route takes EN_CHANGE (0x0300) and passes over the same field's EN_KILLFOCUS
    // (0x0200).
    if (HIWORD(command) != 0)
        return static_cast<UINT>(wParam) == command;
    // The bound on the high word keeps a control's other notifications from running the command
    // that shares its id.
    return LOWORD(wParam) == command && HIWORD(wParam) <= 1;
}

} // namespace

// The check cycle holds references to the two switches and the icon, not copies. It therefore sees
// the values set in this body and any later change to them, and these members must live as long as
// the cycle uses them.
CMailCheckDlg::CMailCheckDlg(CWnd* pParent)
    : CDialog(res::IDD_MAIN, pParent),
      m_checkCycle(*this, m_trayIcon, m_bPlaySound, m_bShowSenders, m_hIcon) {
    // These defaults stand until OnInitDialog calls LoadSettings.
    m_strServer = settings::kDefaultServer;
    m_strUser = settings::kDefaultUser;
    m_strPassword = settings::kDefaultPassword;
    m_nCheckMinutes = settings::kDefaultCheckMinutes;
    m_bPlaySound = settings::kDefaultPlaySound;
    m_bShowSenders = settings::kDefaultShowSenders;
    m_hIcon = LoadIcon(res::IDI_APP);
    // A click on the tray icon counts as having seen the new mail, so the cycle puts the idle icon
    // back unless a check is running.
    m_trayIcon.SetOnClick([this] { m_checkCycle.MarkSeen(); });
}

CMailCheckDlg::~CMailCheckDlg() = default;

// Walks the route table from the top and stops at the first match, whose result goes back to the
// sender. CDialog does not see a routed message unless the handler passes it on, as OnSysCommand
// and OnPaint do through Default.
LRESULT CMailCheckDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    for (const MailCheckDlgRoutes::Route& route : MailCheckDlgRoutes::kRoutes) {
        if (route.message != message)
            continue;
        // The command field counts for WM_COMMAND alone; for other messages the message number
        // decides.
        if (message == WM_COMMAND && !IsCommand(wParam, route.command))
            continue;
        return route.handle(*this, wParam, lParam);
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

// The order matters: the settings are loaded before the controls are filled, and the tray icon and
// the listening for other starts are in place before StartInTray runs.
BOOL CMailCheckDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    if (const HMENU hSysMenu = GetSystemMenu(m_hWnd, FALSE)) {
        CString strAboutMenu;
        strAboutMenu.LoadString(res::IDS_ABOUTBOX);
        if (!strAboutMenu.IsEmpty()) {
            AppendMenu(hSysMenu, MF_SEPARATOR);
            // OnSysCommand compares this id after masking the four lowest bits, so the id must
            // have them clear or the entry would do nothing.
            AppendMenu(hSysMenu, MF_STRING, res::IDM_ABOUTBOX, strAboutMenu);
        }
    }

    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

    LoadSettings();
    // FALSE copies from the members to the controls; before LoadSettings it would show the
    // defaults.
    UpdateData(FALSE);

    CString strTip;
    strTip.LoadString(res::IDS_TRAY_TIP);
    m_trayIcon.AddIcon(this, res::WM_TRAY_NOTIFY, strTip, LoadIcon(res::IDI_IDLE),
                       res::IDR_TRAY_MENU);
    m_trayIcon.SetBalloonCommand(res::ID_OPEN_MAIL);
    OfferOpenMail();
    if (const CWinApp* app = AfxGetApp())
        ListenForInstanceRequests(app->m_pszAppName, m_hWnd, res::WM_INSTANCE_REQUEST);
    StartInTray();
    // TRUE leaves it to the dialog manager to set the first focus.
    return TRUE;
}

void CMailCheckDlg::OnSysCommand(UINT nID, LPARAM /*lParam*/) {
    // The four lowest bits of a system command belong to the platform.
    if ((nID & 0xFFF0u) == res::IDM_ABOUTBOX) {
        CAboutDlg dlgAbout;
        dlgAbout.DoModal();
        return;
    }
    // The remaining system commands, such as move, size and minimise, must go on to the default
    // handling or the window would stop obeying them.
    Default();
}

void CMailCheckDlg::OnPaint() {
    // A window that is not minimised is painted by the default handling; the code below draws the
    // icon for a minimised one.
    if (!IsIconic()) {
        Default();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, dc.GetSafeHdc(), 0);
    const int cxIcon = GetSystemMetrics(SM_CXICON);
    const int cyIcon = GetSystemMetrics(SM_CYICON);
    RECT rect{};
    GetClientRect(m_hWnd, &rect);
    // Centres the icon, with an odd spare pixel going to the left: a width of 37 and an icon of 32
    // give (37 - 32 + 1) / 2 = 3, which leaves 2 on the right. The next line does the same for the
    // height.
    const int x = (static_cast<int>(rect.right - rect.left) - cxIcon + 1) / 2;
    const int y = (static_cast<int>(rect.bottom - rect.top) - cyIcon + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CMailCheckDlg::OnQueryDragIcon() {
    return m_hIcon;
}

// Nothing is passed on to CDialog from here, so the dialog stays alive after a close request.
void CMailCheckDlg::OnClose() {
    // A close request hides into the tray; only Exit and Escape end the program.
    OnHideAndCheck();
}

void CMailCheckDlg::OnShowHide() {
    m_checkCycle.MarkSeen();
    // ShowWindow returns whether the window was visible before the call, which makes one call a
    // toggle: a hidden window is shown and stays, while a visible one goes on to OnHideAndCheck.
    if (ShowWindow(SW_SHOW))
        OnHideAndCheck();
}

LRESULT CMailCheckDlg::OnTrayNotify(WPARAM wParam, LPARAM lParam) {
    return m_trayIcon.OnTrayNotification(wParam, lParam);
}

// The tray host is looked for at each call, so the choice follows a host that has come or gone
// since the last hide.
void CMailCheckDlg::HideIntoTray() {
    // A hidden window without a tray icon could neither be shown again nor ended.
    ShowWindow(IsTrayHostPresent() ? SW_HIDE : SW_MINIMIZE);
}

} // namespace app
