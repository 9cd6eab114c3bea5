// The Settings record to and from the per-user store: the steps of LoadSettings and
// SaveSettings (app/MailCheckDlg_LoadSaveSettings.cpp).
#include "settings/SettingsStore.h"

#include "framework/Protect.h"
#include "framework/String.h"
#include "settings/Defaults.h"
#include "settings/LegacyPassword.h"

using namespace afx;

namespace settings {

namespace {

using Type = ProfileValue::Type;

// A protected binary value, or a legacy shifted text; anything else, and a block
// that does not open, is the empty password. *pPending tells a block that did not
// open for now.
CString LoadPassword(CWinApp& app, BOOL bMayAsk, BOOL* pPending) {
    *pPending = FALSE;
    const ProfileValue stored = app.GetProfileValue(kSection, kPasswordEntry);
    switch (stored.type) {
    case Type::Binary: {
        if (stored.data.empty())
            return CString();
        UnprotectFailure failure = UnprotectFailure::None;
        auto bytes = Unprotect(stored.data, kPasswordEntry, bMayAsk, &failure);
        if (!bytes) {
            *pPending = failure == UnprotectFailure::ForNow ? TRUE : FALSE;
            return CString();
        }
        CString password(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        SecureWipe(bytes->data(), bytes->size());
        return password;
    }
    case Type::Text:
        return DecodeLegacyPassword(stored.data);
    default:
        return CString();
    }
}

// An empty password is a binary value without data. When protection fails the
// stored value stays as it was: never a readable password.
void SavePassword(CWinApp& app, const CString& password) {
    if (password.IsEmpty()) {
        app.WriteProfileBinary(kSection, kPasswordEntry, {});
        return;
    }
    const std::string_view text = password.View();
    std::vector<BYTE> bytes(text.begin(), text.end());
    const auto block = Protect(bytes, kPasswordEntry);
    SecureWipe(bytes.data(), bytes.size());
    if (block)
        app.WriteProfileBinary(kSection, kPasswordEntry, *block);
}

} // namespace

Record LoadRecord(CWinApp* app, BOOL* pPasswordPending) {
    BOOL pending = FALSE;
    if (pPasswordPending)
        *pPasswordPending = FALSE;
    if (!app)
        return {kDefaultServer,       kDefaultUser,      kDefaultPassword,
                kDefaultCheckMinutes, kDefaultPlaySound, kDefaultShowSenders};
    Record record;
    record.strServer = app->GetProfileString(kSection, kServerEntry, kDefaultServer);
    record.strUser = app->GetProfileString(kSection, kUserEntry, kDefaultUser);
    record.strPassword = LoadPassword(*app, FALSE, &pending);
    if (pPasswordPending)
        *pPasswordPending = pending;
    // Kept as stored, also outside 1..3600: the next validation tells the user.
    record.nCheckMinutes =
        static_cast<int>(app->GetProfileInt(kSection, kCheckMinutesEntry, kDefaultCheckMinutes));
    record.bPlaySound =
        app->GetProfileInt(kSection, kPlaySoundEntry, kDefaultPlaySound) != 0 ? TRUE : FALSE;
    record.bShowSenders =
        app->GetProfileInt(kSection, kShowSendersEntry, kDefaultShowSenders) != 0 ? TRUE : FALSE;
    return record;
}

std::optional<CString> LoadPendingPassword(CWinApp* app) {
    if (!app)
        return std::nullopt;
    BOOL pending = FALSE;
    CString password = LoadPassword(*app, TRUE, &pending);
    if (pending)
        return std::nullopt;
    return password;
}

void SaveRecord(CWinApp* app, const Record& record, BOOL bKeepPassword) {
    if (!app)
        return;
    app->WriteProfileString(kSection, kServerEntry, record.strServer);
    app->WriteProfileString(kSection, kUserEntry, record.strUser);
    if (!bKeepPassword)
        SavePassword(*app, record.strPassword);
    app->WriteProfileInt(kSection, kCheckMinutesEntry, record.nCheckMinutes);
    app->WriteProfileInt(kSection, kPlaySoundEntry, record.bPlaySound);
    app->WriteProfileInt(kSection, kShowSendersEntry, record.bShowSenders);
}

CString LoadOpenMailWith(CWinApp* app) {
    return app ? app->GetProfileString(kSection, kOpenMailWithEntry, "") : CString();
}

void SaveOpenMailWith(CWinApp* app, const CString& strOpenMailWith) {
    if (app)
        app->WriteProfileString(kSection, kOpenMailWithEntry, strOpenMailWith);
}

} // namespace settings
