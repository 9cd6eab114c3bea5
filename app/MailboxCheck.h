// One check of the mailbox as the program makes it, on the check's worker thread:
// Connect and STAT; where count or size differ from the reference, UIDL decides
// which messages are new (the count where the server lists no ids), and TOP asks
// who wrote the newest of them. Nothing here touches a window.
#pragma once

#include "app/MailboxRecord.h"
#include "framework/String.h"
#include "framework/Types.h"
#include "mailcheck/MailHeader.h"

#include <cstddef>
#include <memory>
#include <vector>

class CPop3Client;

namespace app {

// The senders asked and shown at most, the newest first.
constexpr std::size_t kMaxSendersShown = 3;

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
};

struct MailboxCheck {
    // The reference: the last successful check's count, and what else it saw (null:
    // nothing; immutable, shared with the window's thread).
    int nLastCount = 0;
    std::shared_ptr<const MailboxRecord> last;
    // The cache's record of the account is read first (the first check for it).
    bool bLoadRecord = false;
    afx::BOOL bShowSenders = afx::FALSE; // whether TOP is asked for the newest new messages

    // The whole check with the client's server and account; the client is logged out
    // and has forgotten the password at the end. A changed mailbox's record is
    // written to the cache here, off the window's thread.
    CheckResult Run(CPop3Client& client);
};

// The messages whose senders are asked, newest first: the last kMaxSendersShown of
// the new messages' numbers (in the order the server numbers them).
std::vector<int> SendersToAsk(const std::vector<int>& newMessages);
// The newest kMaxSendersShown of the new messages by the count rule (those numbered
// above the reference), in the server's order.
std::vector<int> NumbersAbove(int nReference, int nCount);

} // namespace app
