// Every resource, control and command number of the program, with the texts and the
// range that its resources and the program share, in one place.
#pragma once

namespace res {

// Dialog templates
constexpr unsigned IDD_ABOUTBOX = 100;
constexpr unsigned IDD_MAIN = 102;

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
// A tip of a count that came over a connection without TLS: %1 the tip.
constexpr unsigned IDS_TIP_NOT_ENCRYPTED = 142;
// The tray icon's first tip, before a check has told anything.
constexpr unsigned IDS_TRAY_TIP = 143;
// The caption of the check cycle's error box
constexpr unsigned IDS_CONNECTION_ERROR_CAPTION = 144;
// The page the browser shows once the sign-in has come back to the program: its
// title and its one line.
constexpr unsigned IDS_SIGN_IN_PAGE_TITLE = 152;
constexpr unsigned IDS_SIGN_IN_PAGE_TEXT = 153;

// The texts of the dialog templates and the tray menu
constexpr unsigned IDS_MAIN_CAPTION = 200;
constexpr unsigned IDS_FORM_TITLE = 201;
constexpr unsigned IDS_CHECK_EVERY = 202;
constexpr unsigned IDS_MINUTES = 203;
constexpr unsigned IDS_ACCOUNT = 204;
constexpr unsigned IDS_SERVER = 205;
constexpr unsigned IDS_USER = 206;
constexpr unsigned IDS_PASSWORD = 207;
constexpr unsigned IDS_HIDE_AND_CHECK = 208;
constexpr unsigned IDS_EXIT = 209;
constexpr unsigned IDS_PLAY_SOUND = 210;
constexpr unsigned IDS_ABOUT_CAPTION = 211;
constexpr unsigned IDS_ABOUT_VERSION = 212;
constexpr unsigned IDS_ABOUT_COPYRIGHT = 213;
constexpr unsigned IDS_OK = 214;
constexpr unsigned IDS_SHOW_HIDE = 215;
constexpr unsigned IDS_CHECK_NOW = 216;
constexpr unsigned IDS_SHOW_SENDERS = 217;
// The tray menu's Open Mail, and the form's field for what opens the mail
constexpr unsigned IDS_OPEN_MAIL = 230;
constexpr unsigned IDS_OPEN_MAIL_WITH = 231;
// The notification's action that opens the mail, where the service shows actions.
constexpr unsigned IDS_OPEN_MAIL_ACTION = 232;

// The form's sign-in at a mail provider: the button beside the password field, as it
// offers to sign in, to cancel the wait, or to sign out.
constexpr unsigned IDS_SIGN_IN = 233;
constexpr unsigned IDS_SIGN_IN_CANCEL = 234;
constexpr unsigned IDS_SIGN_OUT = 235;

// The form's notes: under the server field, a server reached without TLS (%1: the
// host, for the address that reaches it with TLS); under the password field, a
// stored password that the locked keyring holds back.
constexpr unsigned IDS_NOTE_NOT_ENCRYPTED = 220;
constexpr unsigned IDS_NOTE_NOT_ENCRYPTED_OFFER = 221;
constexpr unsigned IDS_NOTE_PASSWORD_LOCKED = 222;
// Under the password field, the sign-in (%1: the provider's name): signed in; waiting
// for the browser; this build and this user have no client id there.
constexpr unsigned IDS_NOTE_SIGNED_IN = 223;
constexpr unsigned IDS_NOTE_SIGNING_IN = 224;
constexpr unsigned IDS_NOTE_NO_CLIENT_ID = 225;

// The box of a sign-in that did not end signed in (%1: the provider's name): its
// caption; declined; not finished in time; the provider's error (%2: its code, or
// the failure's own words); no browser opened; the store could not keep it.
constexpr unsigned IDS_SIGN_IN_FAILED_CAPTION = 240;
constexpr unsigned IDS_SIGN_IN_DECLINED = 241;
constexpr unsigned IDS_SIGN_IN_TIMED_OUT = 242;
constexpr unsigned IDS_SIGN_IN_PROVIDER_ERROR = 243;
constexpr unsigned IDS_SIGN_IN_NO_BROWSER = 244;
constexpr unsigned IDS_SIGN_IN_NOT_STORED = 245;
// What %2 of IDS_SIGN_IN_PROVIDER_ERROR says where the provider named no error: the
// token endpoint unreachable, its certificate refused, its server failing, its answer
// no token.
constexpr unsigned IDS_SIGN_IN_UNREACHABLE = 246;
constexpr unsigned IDS_SIGN_IN_CERTIFICATE = 247;
constexpr unsigned IDS_SIGN_IN_SERVER_ERROR = 248;
constexpr unsigned IDS_SIGN_IN_BAD_RESPONSE = 249;

// The POP3 client's failure texts (mailcheck/Pop3Client.h), each line of its
// GetError(), one for each Pop3Failure and each reason, and the check's own with a
// sign-in (app/MailboxCheck.h): the English table holds them as they are given.
constexpr unsigned IDS_FAILURE_STEP_FIRST = 300; // one per PopStep, in its order (up to 10)
constexpr unsigned IDS_FAILURE_CREATE = 310;
constexpr unsigned IDS_FAILURE_CONNECT = 311;
constexpr unsigned IDS_FAILURE_CONNECT_REASON_FIRST = 320; // ConnectFailure, none excepted
constexpr unsigned IDS_FAILURE_NO_SERVER = 330;
constexpr unsigned IDS_FAILURE_SOCKET = 331;
constexpr unsigned IDS_FAILURE_TLS = 332;
constexpr unsigned IDS_FAILURE_TLS_REASON_FIRST = 340; // TlsFailure, none excepted
constexpr unsigned IDS_FAILURE_TOKEN_NEEDS_TLS = 350;
constexpr unsigned IDS_FAILURE_NO_TOKEN_SIGN_IN = 351;
constexpr unsigned IDS_FAILURE_TOKEN_REFUSED = 352;
constexpr unsigned IDS_FAILURE_SIGN_IN_AGAIN = 353;
constexpr unsigned IDS_FAILURE_SIGN_IN_UNAVAILABLE = 354;
constexpr unsigned IDS_FAILURE_LAST = 359;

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
constexpr int IDC_SERVER_NOTE = 1009;
constexpr int IDC_PASSWORD_NOTE = 1010;
constexpr int IDC_SHOW_SENDERS = 1020;
constexpr int IDC_OPEN_MAIL_WITH = 1011;
// Beside the password: sign in at the server's mail provider, cancel, or sign out.
constexpr int IDC_SIGN_IN = 1012;
constexpr int IDC_STATIC = -1;

// The tray icon's callback message (the platform's WM_USER plus 10)
constexpr unsigned WM_TRAY_NOTIFY = 0x0400 + 10;
// The check cycle's worker: its check has ended (wParam: the check's number).
constexpr unsigned WM_CHECK_DONE = 0x0400 + 11;
// The system's network came or went (wParam: the framework's NetworkState).
constexpr unsigned WM_NETWORK_CHANGED = 0x0400 + 12;
// The probe of the server's TLS port has ended (wParam: the probe's number, lParam:
// nonzero when a valid certificate answered).
constexpr unsigned WM_TLS_PROBE_DONE = 0x0400 + 14;
// A sign-in at the mail provider has ended (wParam: the sign-in's number,
// oauth/SignIn.h).
constexpr unsigned WM_SIGN_IN_DONE = 0x0400 + 15;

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
// (whose action, where the notification service shows actions, is IDS_OPEN_MAIL_ACTION).
constexpr unsigned ID_OPEN_MAIL = 40003;
constexpr unsigned ID_HELP = 0xE146;

} // namespace res
