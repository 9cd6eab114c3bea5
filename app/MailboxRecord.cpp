#include "app/MailboxRecord.h"

#include "framework/CacheFile.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace app {

namespace {

constexpr std::string_view kHeader = "mobrik-mailbox 1\n";

// A server or user field as typed can hold anything: what would end its line, and the
// escape itself, is written as %XX.
std::string Escape(std::string_view text) {
    std::string escaped;
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x20 || byte == 0x7F || ch == '%') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", byte);
            escaped += hex;
        } else {
            escaped += ch;
        }
    }
    return escaped;
}

bool Unescape(std::string_view text, std::string& plain) {
    plain.clear();
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '%') {
            plain += text[at];
            continue;
        }
        unsigned value = 0;
        if (at + 2 >= text.size())
            return false;
        const auto [end, error] =
            std::from_chars(text.data() + at + 1, text.data() + at + 3, value, 16);
        if (error != std::errc() || end != text.data() + at + 3)
            return false;
        plain += static_cast<char>(value);
        at += 2;
    }
    return true;
}

// Reads "key value\n" at the front of text.
bool TakeField(std::string_view& text, std::string_view key, std::string_view& value) {
    const auto lf = text.find('\n');
    if (lf == std::string_view::npos)
        return false;
    const std::string_view line = text.substr(0, lf);
    if (line.size() < key.size() + 1 || line.substr(0, key.size()) != key ||
        line[key.size()] != ' ')
        return false;
    value = line.substr(key.size() + 1);
    text.remove_prefix(lf + 1);
    return true;
}

template <typename Number> bool ParseNumber(std::string_view text, Number& number, int base = 10) {
    if (text.empty() || text.front() == '+')
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

std::string FormatRecord(const MailboxRecord& record) {
    std::string text(kHeader);
    text += "server " + Escape(record.strServer.View()) + "\n";
    text += "user " + Escape(record.strUser.View()) + "\n";
    text += "count " + std::to_string(record.nCount) + "\n";
    text += "size " + std::to_string(record.nSize) + "\n";
    text +=
        "ids " + (record.bHasIds ? std::to_string(record.ids.size()) : std::string("none")) + "\n";
    text.reserve(text.size() + record.ids.size() * 17 + 4);
    char hex[20];
    for (const std::uint64_t id : record.ids) {
        std::snprintf(hex, sizeof hex, "%016llx\n", static_cast<unsigned long long>(id));
        text += hex;
    }
    text += "end\n";
    return text;
}

bool ParseRecord(std::string_view text, MailboxRecord& record) {
    if (text.substr(0, kHeader.size()) != kHeader)
        return false;
    text.remove_prefix(kHeader.size());
    std::string_view server, user, count, size, ids;
    std::string plainServer, plainUser;
    MailboxRecord parsed;
    if (!TakeField(text, "server", server) || !TakeField(text, "user", user) ||
        !TakeField(text, "count", count) || !TakeField(text, "size", size) ||
        !TakeField(text, "ids", ids) || !Unescape(server, plainServer) ||
        !Unescape(user, plainUser) || !ParseNumber(count, parsed.nCount) || parsed.nCount < 0 ||
        !ParseNumber(size, parsed.nSize) || parsed.nSize < -1)
        return false;
    parsed.strServer = afx::CString(plainServer.data(), plainServer.size());
    parsed.strUser = afx::CString(plainUser.data(), plainUser.size());
    std::size_t nIds = 0;
    if (ids != "none") {
        if (!ParseNumber(ids, nIds) || nIds > (kMaxRecordBytes / 17))
            return false;
        parsed.bHasIds = true;
    }
    // Each id is 16 hex digits and its LF; then the end mark, and nothing after it.
    if (text.size() != nIds * 17 + 4 || text.substr(nIds * 17) != "end\n")
        return false;
    parsed.ids.resize(nIds);
    for (std::size_t i = 0; i < nIds; ++i) {
        const std::string_view line = text.substr(i * 17, 17);
        if (line[16] != '\n' || !ParseNumber(line.substr(0, 16), parsed.ids[i], 16))
            return false;
    }
    // Written sorted: anything else was changed by someone else.
    if (!std::is_sorted(parsed.ids.begin(), parsed.ids.end()))
        return false;
    record = std::move(parsed);
    return true;
}

std::shared_ptr<const MailboxRecord> LoadRecord(const afx::CString& strServer,
                                                const afx::CString& strUser) {
    std::string text;
    if (!afx::ReadCacheFile(kRecordFolder, kRecordFile, text, kMaxRecordBytes))
        return nullptr;
    auto record = std::make_shared<MailboxRecord>();
    if (!ParseRecord(text, *record) || record->strServer != strServer || record->strUser != strUser)
        return nullptr;
    return record;
}

bool SaveRecord(const MailboxRecord& record) {
    return afx::WriteCacheFile(kRecordFolder, kRecordFile, FormatRecord(record)) != 0;
}

int CountNewIds(const MailboxRecord& last, const std::vector<std::uint64_t>& ids) {
    int fresh = 0;
    for (const std::uint64_t id : ids)
        if (!std::binary_search(last.ids.begin(), last.ids.end(), id))
            ++fresh;
    return fresh;
}

} // namespace app
