// Every resource, control and command number of the program, with the texts and the
// range that its resources and the program share, in one place.
#pragma once

namespace res {

// Dialog templates, and the main window's caption
constexpr unsigned IDD_ABOUTBOX = 100;
constexpr unsigned IDD_MAIN = 102;
constexpr const char* kMainCaption = "Mobrik?";

// Strings: the About item, the new-mail notification's title (the main window's
// caption) and text ("%1 new message(s) on %2": how many, the server as entered)
constexpr unsigned IDS_ABOUTBOX = 101;
constexpr unsigned IDS_NEW_MAIL_TITLE = 136;
constexpr unsigned IDS_NEW_MAIL_TEXT = 137;
// Below it, with "Show senders and subjects": one line for each of the newest new
// messages ("%1: %2": who wrote, the subject), and how many more are new (%1)
constexpr unsigned IDS_NEW_MAIL_SENDER = 150;
constexpr unsigned IDS_NEW_MAIL_MORE = 151;
// The tray icon's tip once a check has told where things stand: how many messages
// wait and when that was seen (%1 the count, %2 the time), no network, or the last
// failure (%1 its text, %2 the time). The program's name stays the first word.
constexpr unsigned IDS_TIP_MESSAGES = 138;
constexpr unsigned IDS_TIP_ONE_MESSAGE = 139;
constexpr unsigned IDS_TIP_OFFLINE = 140;
constexpr unsigned IDS_TIP_FAILED = 141;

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

// The caption of the check cycle's error box
constexpr const char* kConnectionErrorCaption = "'Mobrik?' Connection Error";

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
constexpr int IDC_SHOW_SENDERS = 1020;
constexpr int IDC_OPEN_MAIL_WITH = 1009;
constexpr int IDC_STATIC = -1;

// The tray icon's callback message (the platform's WM_USER plus 10) and tip text
constexpr unsigned WM_TRAY_NOTIFY = 0x0400 + 10;
// The check cycle's worker: its check has ended (wParam: the check's number).
constexpr unsigned WM_CHECK_DONE = 0x0400 + 11;
// The system's network came or went (wParam: the framework's NetworkState).
constexpr unsigned WM_NETWORK_CHANGED = 0x0400 + 12;
constexpr const char* kTrayTip = "Mobrik? - Checking  Emails";

// A later start's request to the running copy (the platform's WM_USER plus 13; wParam:
// which request, framework/Instance.h); how long it tries to hand it over, and how long
// the exit option waits for the running copy to end
constexpr unsigned WM_INSTANCE_REQUEST = 0x0400 + 13;
constexpr unsigned kInstanceRequestMs = 5000;
constexpr unsigned kInstanceExitWaitMs = 5000;

// Commands
constexpr unsigned IDM_ABOUTBOX = 0x0010;
constexpr unsigned ID_SHOW_HIDE = 40001;
constexpr unsigned ID_CHECK_NOW = 40002;
// Opens the user's mail: the tray menu's item, and a click on the notification
// (whose action, where the notification service shows actions, has this label).
constexpr unsigned ID_OPEN_MAIL = 40003;
constexpr const char* kOpenMailAction = "Open mail";
constexpr unsigned ID_HELP = 0xE146;

} // namespace res
