// One check of the mailbox as the program makes it, on the check's worker thread:
// Connect and STAT; where count or size differ from the reference, UIDL decides
// which messages are new (the count where the server lists no ids), and TOP asks
// who wrote the newest of them. With a sign-in, the access token is renewed first
// where the one in memory is no longer fresh. Nothing here touches a window or the
// store.
#pragma once

#include "app/MailboxRecord.h"
#include "framework/String.h"
#include "framework/Types.h"
#include "mailcheck/MailHeader.h"
#include "oauth/AccessToken.h"
#include "oauth/Client.h"
#include "oauth/Token.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace mailcheck {
class CPop3Client;
}

namespace app {

// The senders asked and shown at most, the newest first.
constexpr std::size_t kMaxSendersShown = 3;

// The check's own failures, beside the client's (each line in the failure table,
// res/Resource.h): the provider refused the stored sign-in for good; and, on the
// line after CPop3Client::kConnectFailed, no new access token from the provider
// (a 5xx, no answer in time, no connection).
constexpr const char* kSignInAgain = "Sign in again";
constexpr const char* kSignInUnavailable = "The mail provider's sign-in did not answer.";

// The token endpoint's refresh, as oauth::Refresh makes it.
using RefreshCall = std::function<oauth::TokenResult(const oauth::Client&, std::string_view,
                                                     const std::atomic<bool>*)>;

// A check with a stored sign-in: its provider's client and refresh token (secret),
// and the access token in memory.
struct SignInUse {
    oauth::Client client;
    afx::CString strRefreshToken;
    oauth::CAccessToken accessToken;
    RefreshCall refresh; // empty: oauth::Refresh
};

// What one check brought back from the server.
struct CheckResult {
    afx::BOOL bConnected = afx::FALSE;
    int nCount = -1;       // -1: no count
    afx::CString strError; // the client's failure text, when there is one
    int nNew = 0;          // the messages that are new
    // What the check saw, when it differs from what the one before saw.
    std::shared_ptr<const MailboxRecord> record;
    // The cache was read for the account (first check for it), and what it held.
    afx::BOOL bRecordLoaded = afx::FALSE;
    std::shared_ptr<const MailboxRecord> loaded;
    // Who wrote the newest new messages, newest first; what TOP could not tell is
    // left out.
    std::vector<mailcheck::MailSender> senders;

    // With a sign-in: the provider's answer to a refresh (None also where the token
    // in memory was fresh and none was asked); the access token it gave; the refresh
    // token it rotated in (empty: the stored one stays); the server refused the
    // access token.
    oauth::Failure refreshFailure = oauth::Failure::None;
    std::optional<oauth::CAccessToken> renewed;
    afx::CString strRotatedRefreshToken;
    afx::BOOL bTokenRefused = afx::FALSE;
};

struct MailboxCheck {
    // The reference: the last successful check's count, and what else it saw (null:
    // nothing; immutable, shared with the window's thread).
    int nLastCount = 0;
    std::shared_ptr<const MailboxRecord> last;
    // The cache's record of the account is read first (the first check for it).
    bool bLoadRecord = false;
    afx::BOOL bShowSenders = afx::FALSE; // whether TOP is asked for the newest new messages
    // Signs in with an access token in place of the password.
    std::optional<SignInUse> signIn;
    // Set from another thread: a refresh under way ends at once.
    const std::atomic<bool>* pCancel = nullptr;

    // The whole check with the client's server and account; the client is logged out
    // and has forgotten the password and the access token at the end. A changed mailbox's record is
    // written to the cache here, off the window's thread.
    CheckResult Run(mailcheck::CPop3Client& client);
};

// The messages whose senders are asked, newest first: the last kMaxSendersShown of
// the new messages' numbers (in the order the server numbers them).
std::vector<int> SendersToAsk(const std::vector<int>& newMessages);
// The newest kMaxSendersShown of the new messages by the count rule (those numbered
// above the reference), in the server's order.
std::vector<int> NumbersAbove(int nReference, int nCount);

} // namespace app
