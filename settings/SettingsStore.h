// Where the Settings record is kept between runs: five values in the store's
// section "Account", the password protected for the current user.
#pragma once

#include "framework/App.h"
#include "framework/String.h"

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
// message; without an application object every value is its default.
Record LoadRecord(CWinApp* app);
// Writes the five values in order; a failing write does not stop the others.
void SaveRecord(CWinApp* app, const Record& record);

} // namespace settings
