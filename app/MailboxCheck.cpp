#include "app/MailboxCheck.h"

#include "mailcheck/Pop3Client.h"

#include <algorithm>
#include <cstdint>
#include <utility>

using namespace afx;

namespace app {

namespace {

// Count and size as before: nothing is new, and nothing more is asked. Otherwise
// the ids decide, or the count where the server lists none. The new messages'
// numbers, in the server's order (1 the oldest), go to newMessages for TOP.
void Compare(mailcheck::CPop3Client& client, const MailboxCheck& check, long long size,
             CheckResult& result, std::vector<int>& newMessages) {
    const int count = result.nCount;
    const auto& last = check.last;
    if (last && count == last->nCount && size >= 0 && size == last->nSize)
        return;
    std::vector<std::uint64_t> ids;
    const mailcheck::CPop3Client::UidlResult listed = client.Uidl(ids);
    if (listed == mailcheck::CPop3Client::UidlResult::Failed) {
        // The connection is gone: no count, so the reference stays.
        result.nCount = -1;
        result.strError = client.GetError();
        return;
    }
    auto record = std::make_shared<MailboxRecord>();
    record->strServer = client.GetServer();
    record->strUser = client.GetUser();
    record->nCount = count;
    record->nSize = size;
    const bool byIds =
        listed == mailcheck::CPop3Client::UidlResult::Listed && last && last->bHasIds;
    if (byIds) {
        for (std::size_t at = 0; at < ids.size(); ++at)
            if (!std::binary_search(last->ids.begin(), last->ids.end(), ids[at]))
                newMessages.push_back(static_cast<int>(at) + 1);
    } else {
        newMessages = NumbersAbove(check.nLastCount, count);
    }
    result.nNew = byIds ? static_cast<int>(newMessages.size())
                        : (count > check.nLastCount ? count - check.nLastCount : 0);
    if (listed == mailcheck::CPop3Client::UidlResult::Listed) {
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        record->bHasIds = true;
        record->ids = std::move(ids);
    }
    // Written here, off the window's thread: a long list takes its time to disk.
    SaveRecord(*record);
    result.record = std::move(record);
}

// Who wrote the newest of the new messages. A failed TOP leaves its message out;
// after one that lost the connection the client is logged out, and the rest fail
// without a word sent.
void AskSenders(mailcheck::CPop3Client& client, const std::vector<int>& numbers,
                CheckResult& result) {
    for (const int number : SendersToAsk(numbers)) {
        CString header;
        if (client.Top(number, header))
            result.senders.push_back(mailcheck::ReadMailHeader(header.View()));
    }
}

// The access token for the client: the one in memory while it is fresh (providers
// revoke refresh tokens used at every check), otherwise a new one. FALSE with the
// check's failure when the provider gave none.
bool TakeAccessToken(const SignInUse& signIn, mailcheck::CPop3Client& client,
                     const std::atomic<bool>* pCancel, CheckResult& result) {
    using Clock = oauth::CAccessToken::Clock;
    if (signIn.accessToken.IsFresh(Clock::now())) {
        client.SetBearerToken(signIn.accessToken.Get());
        return true;
    }
    oauth::TokenResult answer =
        signIn.refresh ? signIn.refresh(signIn.client, signIn.strRefreshToken.View(), pCancel)
                       : oauth::Refresh(signIn.client, signIn.strRefreshToken.View(), pCancel);
    result.refreshFailure = answer.failure;
    if (answer.failure != oauth::Failure::None) {
        if (answer.failure == oauth::Failure::InvalidGrant) {
            result.strError = kSignInAgain;
        } else {
            result.strError = mailcheck::CPop3Client::kConnectFailed;
            result.strError += '\n';
            result.strError += kSignInUnavailable;
        }
        return false;
    }
    oauth::CAccessToken renewed;
    renewed.Set(std::move(answer.accessToken), answer.expiresIn, Clock::now());
    client.SetBearerToken(renewed.Get());
    result.renewed = std::move(renewed);
    if (!answer.refreshToken.IsEmpty() && answer.refreshToken != signIn.strRefreshToken)
        result.strRotatedRefreshToken = std::move(answer.refreshToken);
    return true;
}

} // namespace

CheckResult MailboxCheck::Run(mailcheck::CPop3Client& client) {
    CheckResult result;
    MailboxCheck check = *this;
    if (bLoadRecord) {
        result.bRecordLoaded = TRUE;
        result.loaded = LoadRecord(client.GetServer(), client.GetUser());
        if (result.loaded) {
            check.last = result.loaded;
            check.nLastCount = result.loaded->nCount;
        }
    }
    const bool bToken = !signIn || TakeAccessToken(*signIn, client, pCancel, result);
    // Without a token nothing is sent: no count, as after a failed connect.
    result.bConnected = bToken ? client.Connect() : FALSE;
    if (bToken && !result.bConnected) {
        result.strError = client.GetError();
        result.bTokenRefused =
            client.GetFailure() == mailcheck::Pop3Failure::TokenRefused ? TRUE : FALSE;
    }
    // After a failed Connect the client is not logged in: -1, which is never new mail.
    long long size = -1;
    result.nCount = client.Stat(size);
    if (result.bConnected && result.nCount < 0)
        result.strError = client.GetError();
    std::vector<int> newMessages;
    if (result.nCount >= 0)
        Compare(client, check, size, result, newMessages);
    if (bShowSenders && !newMessages.empty())
        AskSenders(client, newMessages, result);
    client.Quit();
    // The cycle's account keeps the one copy that the next check needs.
    client.ForgetPassword();
    client.ForgetBearerToken();
    SecureWipeStack();
    return result;
}

std::vector<int> SendersToAsk(const std::vector<int>& newMessages) {
    std::vector<int> asked;
    for (auto it = newMessages.rbegin();
         it != newMessages.rend() && asked.size() < kMaxSendersShown; ++it)
        asked.push_back(*it);
    return asked;
}

std::vector<int> NumbersAbove(int nReference, int nCount) {
    // Only the newest are asked: a mailbox of many new messages lists no more. Counted
    // down from the count, so that a count at the top of int cannot overflow.
    std::vector<int> numbers;
    for (int n = nCount; n > std::max(nReference, 0) && numbers.size() < kMaxSendersShown; --n)
        numbers.insert(numbers.begin(), n);
    return numbers;
}

} // namespace app
