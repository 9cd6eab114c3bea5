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
void Compare(CPop3Client& client, const MailboxCheck& check, long long size, CheckResult& result,
             std::vector<int>& newMessages) {
    const int count = result.nCount;
    const auto& last = check.last;
    if (last && count == last->nCount && size >= 0 && size == last->nSize)
        return;
    std::vector<std::uint64_t> ids;
    const CPop3Client::UidlResult listed = client.Uidl(ids);
    if (listed == CPop3Client::UidlResult::Failed) {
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
    const bool byIds = listed == CPop3Client::UidlResult::Listed && last && last->bHasIds;
    if (byIds) {
        for (std::size_t at = 0; at < ids.size(); ++at)
            if (!std::binary_search(last->ids.begin(), last->ids.end(), ids[at]))
                newMessages.push_back(static_cast<int>(at) + 1);
    } else {
        newMessages = NumbersAbove(check.nLastCount, count);
    }
    result.nNew = byIds ? static_cast<int>(newMessages.size())
                        : (count > check.nLastCount ? count - check.nLastCount : 0);
    if (listed == CPop3Client::UidlResult::Listed) {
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
void AskSenders(CPop3Client& client, const std::vector<int>& numbers, CheckResult& result) {
    for (const int number : SendersToAsk(numbers)) {
        CString header;
        if (client.Top(number, header))
            result.senders.push_back(mailcheck::ReadMailHeader(header.View()));
    }
}

} // namespace

CheckResult MailboxCheck::Run(CPop3Client& client) {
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
    result.bConnected = client.Connect();
    if (!result.bConnected)
        result.strError = client.GetError();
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
