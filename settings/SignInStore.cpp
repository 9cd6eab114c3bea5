/*
 * Keeps one sign-in in the store as three entries that count only together: provider and account
 * as plain text, and the refresh token as a protected block. PeekSignIn decides whether a sign-in
 * is there without opening the token; LoadSignIn builds on it and then opens the block. SaveSignIn
 * protects the token before it writes anything, and ForgetSignIn empties the same three entries,
 * which PeekSignIn then reads as no sign-in. The client id overrides are separate entries in the
 * same section, checked when they are loaded. No state is held between calls: each one goes to the
 * store through the application object it is given.
 */
#include "settings/SignInStore.h"

#include "framework/Protect.h"
#include "settings/SettingsStore.h"

#include <algorithm>
#include <string_view>

using namespace afx;

namespace settings {

namespace {

using Type = ProfileValue::Type;

// Only what a client id is made of: the id goes into the provider's requests.
bool IsClientId(std::string_view id) {
    // An empty id passes as well, since all_of is true for an empty range. LoadClientIdOverride
    // then returns that empty id, which is the same answer as for a rejected one.
    return std::all_of(id.begin(), id.end(), IsUnreservedChar);
}

} // namespace

std::optional<StoredSignIn> PeekSignIn(CWinApp* app) {
    if (!app)
        return std::nullopt;
    StoredSignIn signIn;
    signIn.strProvider = app->GetProfileString(kSection, kSignInProviderEntry, "");
    signIn.strAccount = app->GetProfileString(kSection, kSignInAccountEntry, "");
    // Both names have to be present. This is also how a signed-out store reads, because
    // ForgetSignIn leaves these entries in place with empty text.
    if (signIn.strProvider.IsEmpty() || signIn.strAccount.IsEmpty())
        return std::nullopt;
    // The token's type and size are looked at, but its block is not opened, so a damaged block
    // still counts as a stored sign-in here; LoadSignIn finds that out.
    const ProfileValue stored = app->GetProfileValue(kSection, kSignInTokenEntry);
    if (stored.type != Type::Binary || stored.data.empty())
        return std::nullopt;
    return signIn;
}

std::optional<StoredSignIn> LoadSignIn(CWinApp* app, BOOL bMayAsk, BOOL* pPending) {
    // Cleared before the first return, so the caller's flag is defined on every path and TRUE can
    // only come from the failed Unprotect below.
    if (pPending)
        *pPending = FALSE;
    auto signIn = PeekSignIn(app);
    if (!signIn)
        return std::nullopt;
    // PeekSignIn has already established that this entry is binary and has data, so neither is
    // tested again before the block is opened.
    const ProfileValue stored = app->GetProfileValue(kSection, kSignInTokenEntry);
    UnprotectFailure failure = UnprotectFailure::None;
    // The entry's name goes in with the block, and SaveSignIn passes the same name to Protect; the
    // two have to stay equal.
    auto bytes = Unprotect(stored.data, kSignInTokenEntry, bMayAsk, &failure);
    if (!bytes) {
        // Separates a token that may open later, such as behind a locked keyring, from one that
        // will not. Both return nothing, so a caller that passes no pPending cannot tell them
        // apart.
        if (pPending)
            *pPending = failure == UnprotectFailure::ForNow ? TRUE : FALSE;
        return std::nullopt;
    }
    signIn->strRefreshToken = CString(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    // The opened bytes are a second plain copy of the token, so they are overwritten as soon as
    // the string is made, before the test for an empty token can return.
    SecureWipe(bytes->data(), bytes->size());
    if (signIn->strRefreshToken.IsEmpty())
        return std::nullopt;
    return signIn;
}

BOOL SaveSignIn(CWinApp* app, const StoredSignIn& signIn) {
    // LoadSignIn rejects an empty token, so storing one would only produce a sign-in that cannot
    // be loaded.
    if (!app || signIn.strRefreshToken.IsEmpty())
        return FALSE;
    const std::string_view text = signIn.strRefreshToken.View();
    std::vector<BYTE> bytes(text.begin(), text.end());
    const auto block = Protect(bytes, kSignInTokenEntry);
    // Wiped before the result of Protect is looked at, so that the plain bytes are cleared on the
    // failing path too.
    SecureWipe(bytes.data(), bytes.size());
    // Nothing has been written up to here, so a sign-in stored earlier stays whole when protection
    // fails.
    if (!block)
        return FALSE;
    // Every entry is tried, also after one that failed.
    const BOOL bProvider =
        app->WriteProfileString(kSection, kSignInProviderEntry, signIn.strProvider);
    const BOOL bAccount = app->WriteProfileString(kSection, kSignInAccountEntry, signIn.strAccount);
    const BOOL bToken = app->WriteProfileBinary(kSection, kSignInTokenEntry, *block);
    // One failed write makes the result FALSE, although the other two entries may already hold the
    // new values; nothing is rolled back.
    return bProvider && bAccount && bToken ? TRUE : FALSE;
}

void ForgetSignIn(CWinApp* app) {
    if (!app)
        return;
    // The token goes first. PeekSignIn needs all three entries, so once this write has succeeded
    // no sign-in loads, even if one of the next two writes fails.
    app->WriteProfileBinary(kSection, kSignInTokenEntry, {});
    app->WriteProfileString(kSection, kSignInProviderEntry, "");
    app->WriteProfileString(kSection, kSignInAccountEntry, "");
}

CString LoadClientIdOverride(CWinApp* app, LPCTSTR lpszOption) {
    if (!app || !lpszOption)
        return CString();
    CString id = app->GetProfileString(kSection, lpszOption, "");
    // One character outside the permitted set discards the whole id rather than just that
    // character: "abc/1" gives an empty string, not "abc1".
    return IsClientId(id.View()) ? id : CString();
}

// The id is stored as given, and an empty strId takes the override away. The check of its
// characters is made in LoadClientIdOverride.
void SaveClientIdOverride(CWinApp* app, LPCTSTR lpszOption, const CString& strId) {
    if (app && lpszOption)
        app->WriteProfileString(kSection, lpszOption, strId);
}

} // namespace settings
