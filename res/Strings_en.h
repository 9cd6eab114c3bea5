// The English string table: the program's own words, and the framework's.
#pragma once

#include "framework/Resource.h"
#include "res/Charset.h"
#include "res/Copyright.h"
#include "res/Resource.h"
#include "res/StringEntry.h"

namespace res {

// Each row pairs a string id with its text. %1 and %2 are filled in at run time and may be used
// selectively: the one-message tip has %2 but no %1, so it can take the same two arguments as the
// tip for several messages. An & marks the next letter as the access key. Rows written as FIRST +
// n form blocks addressed by offset: IDS_FAILURE_TLS_REASON_FIRST + 2 is the certificate for
// another name, so moving a text to another offset changes which failure it describes.
// MOBRIK_VERSION and RES_HELLIP join neighbouring literals at compile time and so must be string
// literals themselves.
inline constexpr StringEntry kEnglishStrings[] = {
    {IDS_ABOUTBOX, "&About Mobrik..."},
    {IDS_NEW_MAIL_TITLE, "Mobrik?"},
    {IDS_NEW_MAIL_TEXT, "%1 new message(s) on %2"},
    {IDS_NEW_MAIL_SENDER, "%1: %2"},
    {IDS_NEW_MAIL_MORE, "and %1 more"},
    {IDS_TIP_MESSAGES, "Mobrik - %1 messages, checked %2"},
    {IDS_TIP_ONE_MESSAGE, "Mobrik - 1 message, checked %2"},
    {IDS_TIP_OFFLINE, "Mobrik - Offline"},
    {IDS_TIP_FAILED, "Mobrik - %1 (%2)"},
    {IDS_TIP_NOT_ENCRYPTED, "%1, not encrypted"},
    {IDS_TRAY_TIP, "Mobrik? - Checking  Emails"},
    {IDS_CONNECTION_ERROR_CAPTION, "'Mobrik?' Connection Error"},

    {IDS_SIGN_IN_PAGE_TITLE, "Mobrik sign-in"},
    {IDS_SIGN_IN_PAGE_TEXT,
     "Mobrik has the answer of the sign-in. You can close this browser window now."},
    {IDS_MAIN_CAPTION, "Mobrik?"},
    {IDS_FORM_TITLE, "'Mobrik?' Settings"},
    {IDS_CHECK_EVERY, "Check &Emails every.."},
    {IDS_MINUTES, "minutes"},
    {IDS_ACCOUNT, "Email &Account"},
    {IDS_SERVER, "Server add&ress:"},
    {IDS_USER, "&Username:"},
    {IDS_PASSWORD, "&Password:"},
    {IDS_HIDE_AND_CHECK, "&Hide and Check"},
    {IDS_EXIT, "&Exit"},
    {IDS_PLAY_SOUND, "Pla&y Sound on new Email(s)"},
    {IDS_ABOUT_CAPTION, "About Mobrik"},
    {IDS_ABOUT_VERSION, "Mobrik Version " MOBRIK_VERSION},
    {IDS_ABOUT_COPYRIGHT, MOBRIK_COPYRIGHT},
    {IDS_OK, "OK"},
    {IDS_SHOW_HIDE, "&Show/Hide"},
    {IDS_CHECK_NOW, "&Check Now"},
    {IDS_SHOW_SENDERS, "Show sen&ders and subjects"},
    {IDS_OPEN_MAIL, "Open &Mail"},
    {IDS_OPEN_MAIL_WITH, "Open mail &with:"},
    {IDS_OPEN_MAIL_ACTION, "Open mail"},
    {IDS_SIGN_IN, "Sign &in" RES_HELLIP},
    {IDS_SIGN_IN_CANCEL, "Cancel"},
    {IDS_SIGN_OUT, "Sign &out"},

    {IDS_NOTE_NOT_ENCRYPTED, "Not encrypted: the password crosses the network in the clear."},
    {IDS_NOTE_NOT_ENCRYPTED_OFFER,
     "Not encrypted: the password crosses the network in the clear; pop3s://%1 connects "
     "securely"},
    {IDS_NOTE_PASSWORD_LOCKED,
     "A password is stored, but the keyring is locked. Hide and Check unlocks it."},
    {IDS_NOTE_SIGNED_IN, "Signed in with %1. Checks use the sign-in, not the password."},
    {IDS_NOTE_SIGNING_IN, "Waiting for the sign-in at %1 in your browser" RES_HELLIP},
    {IDS_NOTE_NO_CLIENT_ID,
     "This build has no client id for signing in with %1; a password (app password) still "
     "works."},

    {IDS_SIGN_IN_FAILED_CAPTION, "'Mobrik?' Sign-in"},
    {IDS_SIGN_IN_DECLINED, "The sign-in at %1 was declined. Nothing was stored."},
    {IDS_SIGN_IN_TIMED_OUT,
     "The sign-in at %1 was not finished within 5 minutes. Nothing was stored."},
    {IDS_SIGN_IN_PROVIDER_ERROR, "%1 did not sign you in: %2. Nothing was stored."},
    {IDS_SIGN_IN_NO_BROWSER, "No browser could be opened for the sign-in at %1."},
    {IDS_SIGN_IN_NOT_STORED,
     "You are signed in with %1, but the sign-in could not be stored safely, so it was not "
     "kept."},
    {IDS_SIGN_IN_UNREACHABLE, "its sign-in service could not be reached"},
    {IDS_SIGN_IN_CERTIFICATE, "its sign-in service's certificate failed the check"},
    {IDS_SIGN_IN_SERVER_ERROR, "its sign-in service failed"},
    {IDS_SIGN_IN_BAD_RESPONSE, "its sign-in service gave an answer that is no sign-in"},

    {IDS_FAILURE_STEP_FIRST + 0, "Server didn't connect"},
    {IDS_FAILURE_STEP_FIRST + 1, "Bad user name"},
    {IDS_FAILURE_STEP_FIRST + 2, "Invalid username/password combination"},
    {IDS_FAILURE_STEP_FIRST + 3, "STATus couldn't be retrieved"},
    {IDS_FAILURE_STEP_FIRST + 4, "RETRieve failed"},
    {IDS_FAILURE_STEP_FIRST + 5, "Could not DELEte message"},
    {IDS_FAILURE_STEP_FIRST + 6, "Error while QUITting"},
    {IDS_FAILURE_STEP_FIRST + 7, "Unique IDs couldn't be listed"},
    {IDS_FAILURE_STEP_FIRST + 8, "TOP failed"},
    {IDS_FAILURE_CREATE, "Unable to create the socket."},
    {IDS_FAILURE_CONNECT, "Unable to connect to server"},
    {IDS_FAILURE_CONNECT_REASON_FIRST + 0, "The server's name was not found."},
    {IDS_FAILURE_CONNECT_REASON_FIRST + 1, "Nothing answers on that port of the server."},
    {IDS_FAILURE_CONNECT_REASON_FIRST + 2, "The server did not answer in time."},
    {IDS_FAILURE_CONNECT_REASON_FIRST + 3, "There is no route to the server."},
    {IDS_FAILURE_CONNECT_REASON_FIRST + 4, "The connection attempt was stopped."},
    {IDS_FAILURE_CONNECT_REASON_FIRST + 5, "The connection could not be made."},
    {IDS_FAILURE_NO_SERVER, "The Server field names no server."},
    {IDS_FAILURE_SOCKET, "Socket Error"},
    {IDS_FAILURE_TLS, "Secure connection failed"},
    {IDS_FAILURE_TLS_REASON_FIRST + 0, "The server's certificate has expired."},
    {IDS_FAILURE_TLS_REASON_FIRST + 1, "The server's certificate is not yet valid."},
    {IDS_FAILURE_TLS_REASON_FIRST + 2, "The server's certificate is for another name."},
    {IDS_FAILURE_TLS_REASON_FIRST + 3,
     "The server's certificate is from an authority the system does not trust."},
    {IDS_FAILURE_TLS_REASON_FIRST + 4, "The server does not speak TLS on that port."},
    {IDS_FAILURE_TLS_REASON_FIRST + 5, "The handshake timed out."},
    {IDS_FAILURE_TLS_REASON_FIRST + 6,
     "The server's certificate cannot be used for a secure connection."},
    {IDS_FAILURE_TLS_REASON_FIRST + 7,
     "The server and this computer could not agree on a secure connection."},
    {IDS_FAILURE_TOKEN_NEEDS_TLS, "The sign-in is sent only over a secure connection"},
    {IDS_FAILURE_NO_TOKEN_SIGN_IN, "The server does not offer this sign-in"},
    {IDS_FAILURE_TOKEN_REFUSED, "The server refused the sign-in"},
    {IDS_FAILURE_SIGN_IN_AGAIN, "Sign in again"},
    {IDS_FAILURE_SIGN_IN_UNAVAILABLE, "The mail provider's sign-in did not answer."},

    // The framework's own messages.
    {afx::AFX_IDP_PARSE_INT, "Please enter an integer."},
    {afx::AFX_IDP_PARSE_INT_RANGE, "Please enter an integer between %1 and %2."},
    {afx::AFX_IDP_SETTINGS_UNSAFE,
     "The settings were not saved. %1 is a link, or its folder belongs to another user or "
     "may be changed by other users."},
};

} // namespace res
