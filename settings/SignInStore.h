// A mail provider's sign-in as it is kept between runs, beside the Settings record in
// the store's section "Account": the provider and the account it is for, and its
// refresh token, protected for the current user as the password is. The refresh
// token is a secret: nothing here logs or shows it. Also each provider's client id
// as the user may give one in place of the build's.
#pragma once

#include "framework/App.h"
#include "framework/String.h"
#include "framework/Types.h"

#include <optional>

namespace settings {

constexpr const char* kSignInProviderEntry = "SignInProvider";
constexpr const char* kSignInAccountEntry = "SignInAccount";
constexpr const char* kSignInTokenEntry = "SignInToken";

struct StoredSignIn {
    afx::CString strProvider;     // the provider's name in the program's table
    afx::CString strAccount;      // the user name it was signed in with
    afx::CString strRefreshToken; // secret
};

// The stored sign-in; nothing where none is stored (a store of an earlier version,
// one signed out), where an entry is damaged (no provider or account, a token that
// is no protected block or does not open), and without an application object.
// With bMayAsk false nothing waits on a keyring prompt: a token that cannot be
// opened for now gives nothing, and *pPending says so.
std::optional<StoredSignIn> LoadSignIn(afx::CWinApp* app, afx::BOOL bMayAsk = afx::FALSE,
                                       afx::BOOL* pPending = nullptr);
// The provider and account of the stored sign-in, its token left unopened (so no
// keyring prompt): what the form shows. The token stays empty; nothing where no
// sign-in is stored.
std::optional<StoredSignIn> PeekSignIn(afx::CWinApp* app);
// The three entries; FALSE, with nothing written, when the token cannot be
// protected (never a readable token), or when a write fails.
afx::BOOL SaveSignIn(afx::CWinApp* app, const StoredSignIn& signIn);
// Signed out: the entries emptied, so that no sign-in loads.
void ForgetSignIn(afx::CWinApp* app);

// The user's client id for a provider (the entry is named as the build's option,
// MailProvider::clientIdOption); empty where there is none, or where it holds
// anything but the characters ids are made of (letters, digits, ". _ ~ -").
afx::CString LoadClientIdOverride(afx::CWinApp* app, afx::LPCTSTR lpszOption);
void SaveClientIdOverride(afx::CWinApp* app, afx::LPCTSTR lpszOption, const afx::CString& strId);

} // namespace settings
