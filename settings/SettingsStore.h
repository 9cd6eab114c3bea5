// Where the Settings record is kept between runs: six values in the store's
// section "Account", the password protected for the current user.
#pragma once

#include "framework/App.h"
#include "framework/String.h"

#include <optional>

namespace settings {

// The company key that the application object sets: the store's path is
// software\Halvenox\<application name>\Account.
constexpr const char* kRegistryKey = "Halvenox";

constexpr const char* kSection = "Account";
constexpr const char* kServerEntry = "Url";
constexpr const char* kUserEntry = "Username";
constexpr const char* kPasswordEntry = "Password";
constexpr const char* kCheckMinutesEntry = "CheckTime";
constexpr const char* kPlaySoundEntry = "PlaySound";
constexpr const char* kShowSendersEntry = "ShowSenders";
constexpr const char* kOpenMailWithEntry = "OpenMailWith";

// The six settings, as CMailCheckDlg holds them.
struct Record {
    afx::CString strServer;
    afx::CString strUser;
    afx::CString strPassword;
    int nCheckMinutes;
    afx::BOOL bPlaySound;
    afx::BOOL bShowSenders = afx::TRUE;
};

// Each value from the store, its default where the store lacks it. Never shows a
// message; without an application object every value is its default. The
// password is opened without asking the user, so that nothing waits on a keyring
// prompt: one that cannot be opened for now (no keyring service, a locked
// keyring) loads as empty, and *pPasswordPending says so.
Record LoadRecord(afx::CWinApp* app, afx::BOOL* pPasswordPending = nullptr);
// A pending stored password opened again, the user now asked to unlock its
// keyring where needed; nothing while it still does not open.
std::optional<afx::CString> LoadPendingPassword(afx::CWinApp* app);
// Writes the six values in order; a failing write does not stop the others.
// With bKeepPassword the stored password stays as it is (a pending one that the
// user has not replaced).
void SaveRecord(afx::CWinApp* app, const Record& record, afx::BOOL bKeepPassword = afx::FALSE);

// "Open mail with", stored beside the record's values: what Open Mail runs, a
// command line or a web address; empty (also where an earlier version wrote the
// store, or without an application object): the desktop's default mail program.
afx::CString LoadOpenMailWith(afx::CWinApp* app);
void SaveOpenMailWith(afx::CWinApp* app, const afx::CString& strOpenMailWith);

} // namespace settings
