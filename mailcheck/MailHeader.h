// Who wrote a message and what about, from its header block (RFC 5322, with the
// encoded words of RFC 2047), made fit to show: the words are anyone's who can send
// mail, so nothing of them may steer how the rest is shown.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mailcheck {

// The longest sender and subject shown, and the longest word in either, in
// characters (code points); what is cut ends in "...".
constexpr std::size_t kMaxSenderChars = 32;
constexpr std::size_t kMaxSubjectChars = 64;
constexpr std::size_t kMaxWordChars = 32;

// UTF-8 text, cleaned and cut; empty where the header gives nothing.
struct MailSender {
    std::string strName;
    std::string strSubject;
};

// From (its display name, else its address) and Subject of a header block, as
// CPop3Client::Top gives it (CR LF or LF lines; the body, after an empty line, is
// not read). Never fails: what cannot be read is left out or shown as U+FFFD.
MailSender ReadMailHeader(std::string_view block);

// The pieces, for the tests and the fuzzer:
// The unfolded value of the first field of that name (any case), without the name
// and colon, its surrounding blanks trimmed; empty when there is none.
std::string FieldValue(std::string_view block, std::string_view name);
// Encoded words decoded to UTF-8 (the blanks between two of them dropped); a
// malformed one kept as written; one in a set the platform lacks gives its ASCII,
// every other byte U+FFFD; raw bytes beyond ASCII read as UTF-8.
std::string DecodeWords(std::string_view value);
// The display name of a From value, else its address; undecoded.
std::string SenderOf(std::string_view from);
// Control, bidirectional-formatting and zero-width characters dropped, each run of
// blanks one space, words longer than kMaxWordChars cut, the whole cut to maxChars.
std::string CleanText(std::string_view utf8, std::size_t maxChars);

} // namespace mailcheck
