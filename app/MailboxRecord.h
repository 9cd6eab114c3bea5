// What the last successful check saw of the mailbox, for the next check to compare
// with, also after a restart: kept in the user's cache folder as a small text file.
#pragma once

#include "framework/String.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct MailboxRecord {
    // The account it was for.
    afx::CString strServer;
    afx::CString strUser;
    int nCount = 0;
    long long nSize = -1; // -1: not known
    // The messages' unique ids (CPop3Client::UidHash), sorted; only with bHasIds (the
    // server listed them).
    bool bHasIds = false;
    std::vector<std::uint64_t> ids;
};

// The cache file's folder (the company's) and name.
constexpr const char* kRecordFolder = "Halvenox";
constexpr const char* kRecordFile = "mailbox-seen";
// A file larger than the largest record is damaged.
constexpr std::size_t kMaxRecordBytes = 4096 + 17 * 1000000;

std::string FormatRecord(const MailboxRecord& record);
// FALSE for anything FormatRecord does not write: a damaged file is no record.
bool ParseRecord(std::string_view text, MailboxRecord& record);

// The record in the cache for the account; null when there is none, it is damaged,
// or it is another server's or user's.
std::shared_ptr<const MailboxRecord> LoadRecord(const afx::CString& strServer,
                                                const afx::CString& strUser);
bool SaveRecord(const MailboxRecord& record);

// How many of the listed ids (sorted or not) the record does not hold.
int CountNewIds(const MailboxRecord& last, const std::vector<std::uint64_t>& ids);

} // namespace app
