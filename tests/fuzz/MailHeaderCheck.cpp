// The header reader (mailcheck/MailHeader.h) on any bytes: what it gives is valid
// UTF-8 within its cuts, with nothing left of what must never be shown (controls,
// bidirectional formatting, zero-width characters), blanks single and inside, no
// word beyond its cut; and cleaning it again changes nothing.
#include "tests/fuzz/FuzzChecks.h"

#include "framework/Charsets.h"
#include "mailcheck/MailHeader.h"

#include <string>
#include <string_view>
#include <vector>

namespace fuzz {
namespace {

std::size_t Chars(std::string_view text) {
    std::size_t count = 0;
    for (const char ch : text)
        count += (static_cast<unsigned char>(ch) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

void CheckShown(const std::string& field, std::size_t maxChars, const char* what) {
    const std::string name(what);
    if (afx::ValidUtf8(field) != field)
        throw Failure(name + " is not valid UTF-8");
    if (Chars(field) > maxChars)
        throw Failure(name + " is longer than its cut");
    for (const char ch : field)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F)
            throw Failure(name + " holds a control character");
    // Written out as UTF-8, apart from the reader's own list.
    static const std::vector<std::string> kHidden = {
        "\xC2\x80", "\xC2\x9F", "\xC2\xAD", "\xD8\x9C", "\xE2\x80\x8B", "\xE2\x80\x8C",
        "\xE2\x80\x8D", "\xE2\x80\x8E", "\xE2\x80\x8F", "\xE2\x80\xAA", "\xE2\x80\xAB",
        "\xE2\x80\xAC", "\xE2\x80\xAD", "\xE2\x80\xAE", "\xE2\x81\xA0", "\xE2\x81\xA6",
        "\xE2\x81\xA7", "\xE2\x81\xA8", "\xE2\x81\xA9", "\xEF\xBB\xBF"};
    for (const std::string& hidden : kHidden)
        if (field.find(hidden) != std::string::npos)
            throw Failure(name + " holds a hidden or reordering character");
    if (!field.empty() && (field.front() == ' ' || field.back() == ' '))
        throw Failure(name + " begins or ends with a blank");
    if (field.find("  ") != std::string::npos)
        throw Failure(name + " holds a double blank");
    std::size_t start = 0;
    while (start <= field.size()) {
        const auto end = field.find(' ', start);
        const std::string_view word =
            std::string_view(field).substr(start, end == std::string::npos ? end : end - start);
        if (Chars(word) > mailcheck::kMaxWordChars)
            throw Failure(name + " holds a word beyond its cut");
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    if (mailcheck::CleanText(field, maxChars) != field)
        throw Failure(name + " changes when cleaned again");
}

} // namespace

void CheckMailHeader(const std::uint8_t* data, std::size_t size) {
    const std::string_view block(reinterpret_cast<const char*>(data), size);
    const mailcheck::MailSender sender = mailcheck::ReadMailHeader(block);
    CheckShown(sender.strName, mailcheck::kMaxSenderChars, "the sender");
    CheckShown(sender.strSubject, mailcheck::kMaxSubjectChars, "the subject");
    const std::string decoded = mailcheck::DecodeWords(block);
    if (afx::ValidUtf8(decoded) != decoded)
        throw Failure("decoded words are not valid UTF-8");
}

} // namespace fuzz
