// Every resource, control and command number of the program, in one place.
#pragma once

namespace res {

// Dialog templates
constexpr unsigned IDD_ABOUTBOX = 100;
constexpr unsigned IDD_MAIN = 102;

// Strings
constexpr unsigned IDS_ABOUTBOX = 101;
constexpr unsigned AFX_IDP_PARSE_INT = 0xF110;
constexpr unsigned AFX_IDP_PARSE_INT_RANGE = 0xF112;

// Icons
constexpr unsigned IDI_APP = 128;
constexpr unsigned IDI_IDLE = 129;
constexpr unsigned IDI_NEW_MAIL = 130;
constexpr unsigned IDI_CHECKING = 134;
constexpr unsigned IDI_NO_NEW_MAIL = 135;

// Menus; the tray icon's id is its menu's number
constexpr unsigned IDR_TRAY_MENU = 132;

// Sound
constexpr unsigned IDR_NEW_MAIL_WAVE = 133;

// The check cycle: the main window's timers, its pauses and periods in
// milliseconds, the POP3 port, the caption of its error box
constexpr unsigned CHECK_TIMER = 1;
constexpr unsigned REVERT_TIMER = 3;
constexpr unsigned kAnimationPauseMs = 250;
constexpr unsigned kRevertMs = 3500;
constexpr unsigned kMsPerMinute = 60000;
constexpr int kPop3Port = 110;
constexpr const char* kConnectionErrorCaption = "'Mobrik?' Connection Error";

// The POP3 client's failure texts: for an "-ERR" reply at each protocol step (in the
// order of its PopStep numbers), its own three, and that of a failed TLS handshake
// or certificate check
constexpr const char* kPop3StepFailures[] = {
    "Server didn't connect",        "Bad user name",   "Invalid username/password combination",
    "STATus couldn't be retrieved", "RETRieve failed", "Could not DELEte message",
    "Error while QUITting",
};
constexpr const char* kPop3CreateFailed = "Unable to create the socket.";
constexpr const char* kPop3ConnectFailed = "Unable to connect to server";
constexpr const char* kPop3SocketError = "Socket Error";
constexpr const char* kPop3TlsFailed = "Secure connection failed";

// The check interval that validation accepts, in minutes; also the up-down's range
constexpr int kMinCheckMinutes = 1;
constexpr int kMaxCheckMinutes = 3600;

// Controls of IDD_MAIN
constexpr int IDC_MINUTES = 1000;
constexpr int IDC_MINUTES_SPIN = 1002;
constexpr int IDC_SERVER = 1003;
constexpr int IDC_USER = 1004;
constexpr int IDC_PASSWORD = 1005;
constexpr int IDC_HIDE_AND_CHECK = 1007;
constexpr int IDC_PLAY_SOUND = 1008;
constexpr int IDC_STATIC = -1;

// The application: its company key in the per-user store, the tray icon's
// callback message (the platform's WM_USER plus 10) and tip text
constexpr const char* kRegistryKey = "Halvenox";
constexpr unsigned WM_TRAY_NOTIFY = 0x0400 + 10;
constexpr const char* kTrayTip = "Mobrik? - Checking  Emails";

// Commands
constexpr unsigned IDOK = 1;
constexpr unsigned IDCANCEL = 2;
constexpr unsigned IDM_ABOUTBOX = 0x0010;
constexpr unsigned ID_SHOW_HIDE = 40001;
constexpr unsigned ID_HELP = 0xE146;

} // namespace res
