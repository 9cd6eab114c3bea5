// Where the Settings record is kept between runs: five values in the store's
// section "Account", the password protected for the current user.
#pragma once

#include "framework/App.h"
#include "framework/String.h"

#include <optional>

using namespace afx;

namespace settings {

constexpr const char* kSection = "Account";
constexpr const char* kServerEntry = "Url";
constexpr const char* kUserEntry = "Username";
constexpr const char* kPasswordEntry = "Password";
constexpr const char* kCheckMinutesEntry = "CheckTime";
constexpr const char* kPlaySoundEntry = "PlaySound";

// The five settings, as CMailCheckDlg holds them.
struct Record {
    CString server;
    CString user;
    CString password;
    int checkMinutes;
    BOOL playSound;
};

// Each value from the store, its default where the store lacks it. Never shows a
// message; without an application object every value is its default. The
// password is opened without asking the user, so that nothing waits on a keyring
// prompt: one that cannot be opened for now (no keyring service, a locked
// keyring) loads as empty, and *pPasswordPending says so.
Record LoadRecord(CWinApp* app, BOOL* pPasswordPending = nullptr);
// A pending stored password opened again, the user now asked to unlock its
// keyring where needed; nothing while it still does not open.
std::optional<CString> LoadPendingPassword(CWinApp* app);
// Writes the five values in order; a failing write does not stop the others.
// With bKeepPassword the stored password stays as it is (a pending one that the
// user has not replaced).
void SaveRecord(CWinApp* app, const Record& record, BOOL bKeepPassword = FALSE);

} // namespace settings
