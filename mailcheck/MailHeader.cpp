#include "mailcheck/MailHeader.h"

#include "framework/Charsets.h"
#include "framework/String.h"
#include "mailcheck/Base64.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

namespace mailcheck {

namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kEllipsis = "...";

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::optional<std::string> DecodeQ(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '_')
            bytes += ' ';
        else if (text[i] == '=') {
            if (i + 2 >= text.size())
                return std::nullopt;
            const int high = afx::HexDigitValue(text[i + 1]), low = afx::HexDigitValue(text[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            bytes += static_cast<char>(high * 16 + low);
            i += 2;
        } else
            bytes += text[i];
    }
    return bytes;
}

// One encoded word at the start of text: its set, its bytes and its length.
struct EncodedWord {
    std::string charset;
    std::string bytes;
    std::size_t length = 0;
};

std::optional<EncodedWord> ReadEncodedWord(std::string_view text) {
    if (text.substr(0, 2) != "=?")
        return std::nullopt;
    const auto charsetEnd = text.find('?', 2);
    if (charsetEnd == std::string_view::npos || charsetEnd == 2 || charsetEnd + 2 >= text.size() ||
        text[charsetEnd + 2] != '?')
        return std::nullopt;
    const auto textEnd = text.find("?=", charsetEnd + 3);
    if (textEnd == std::string_view::npos)
        return std::nullopt;
    std::string_view charset = text.substr(2, charsetEnd - 2);
    const std::string_view encoded = text.substr(charsetEnd + 3, textEnd - charsetEnd - 3);
    if (charset.find_first_of(" \t") != std::string_view::npos ||
        encoded.find_first_of(" \t?") != std::string_view::npos)
        return std::nullopt;
    charset = charset.substr(0, charset.find('*')); // RFC 2231's language
    const char encoding =
        static_cast<char>(std::toupper(static_cast<unsigned char>(text[charsetEnd + 1])));
    std::optional<std::string> bytes;
    if (encoding == 'B')
        bytes = Base64Decode(encoded);
    else if (encoding == 'Q')
        bytes = DecodeQ(encoded);
    if (!bytes || charset.empty())
        return std::nullopt;
    return EncodedWord{std::string(charset), std::move(*bytes), textEnd + 2};
}

// Bytes in a set; a set the platform lacks gives its ASCII and U+FFFD for the rest.
std::string Convert(const std::string& charset, const std::string& bytes) {
    std::string utf8;
    if (afx::CharsetToUtf8(charset, bytes, utf8))
        return utf8;
    afx::CharsetToUtf8("US-ASCII", bytes, utf8);
    return utf8;
}

// The next code point of valid UTF-8, and its length.
char32_t NextCodePoint(std::string_view text, std::size_t& length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t cp = lead & (0x3F >> (length - 1));
    for (std::size_t i = 1; i < length; ++i)
        cp = (cp << 6) | (byte(i) & 0x3F);
    return cp;
}

bool IsBlank(char32_t cp) {
    return cp == ' ' || cp == '\t' || cp == '\r' || cp == '\n' || cp == 0xA0 || cp == 0x2028 ||
           cp == 0x2029 || cp == 0x3000 || (cp >= 0x2000 && cp <= 0x200A);
}

// Characters that show nothing, or that reorder or join what is shown around them:
// with them one sender can pass for another.
bool IsDropped(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0xAD || cp == 0x61C || cp == 0x180E ||
           (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF || (cp >= 0xFFF9 && cp <= 0xFFFB) ||
           (cp >= 0xE0000 && cp <= 0xE007F);
}

// Words of text, cleaned, each a list of the code points' UTF-8.
using Word = std::vector<std::string_view>;

std::vector<Word> CleanWords(std::string_view text) {
    std::vector<Word> words(1);
    while (!text.empty()) {
        std::size_t length = 0;
        const char32_t cp = NextCodePoint(text, length);
        if (IsBlank(cp)) {
            if (!words.back().empty())
                words.emplace_back();
        } else if (!IsDropped(cp))
            words.back().push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    if (words.back().empty())
        words.pop_back();
    return words;
}

} // namespace

std::string FieldValue(std::string_view block, std::string_view name) {
    std::string value;
    bool inField = false;
    while (!block.empty()) {
        const auto lf = block.find('\n');
        std::string_view line = block.substr(0, lf);
        block = lf == std::string_view::npos ? std::string_view() : block.substr(lf + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            break; // the body begins
        if (kBlanks.find(line.front()) != std::string_view::npos) {
            if (inField)
                value += line; // unfolded: the line break goes, its blanks stay
            continue;
        }
        if (inField)
            break;
        const auto colon = line.find(':');
        if (colon != std::string_view::npos &&
            afx::SameLetters(Trim(line.substr(0, colon)), name)) {
            inField = true;
            value = line.substr(colon + 1);
        }
    }
    return std::string(Trim(value));
}

std::string DecodeWords(std::string_view value) {
    struct Piece {
        std::optional<EncodedWord> word; // else plain text
        std::string_view plain;
    };
    std::vector<Piece> pieces;
    std::size_t plainStart = 0, at = 0;
    while ((at = value.find("=?", at)) != std::string_view::npos) {
        auto word = ReadEncodedWord(value.substr(at));
        if (!word) {
            at += 2;
            continue;
        }
        if (at > plainStart)
            pieces.push_back({std::nullopt, value.substr(plainStart, at - plainStart)});
        at += word->length;
        plainStart = at;
        pieces.push_back({std::move(word), {}});
    }
    if (plainStart < value.size())
        pieces.push_back({std::nullopt, value.substr(plainStart)});

    std::string out, charset, bytes; // adjacent words of one set are joined, so that
    const auto flush = [&] {         // a character split between them stays whole
        if (!charset.empty())
            out += Convert(charset, bytes);
        charset.clear();
        bytes.clear();
    };
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        if (piece.word) {
            if (!afx::SameLetters(charset, piece.word->charset))
                flush();
            charset = piece.word->charset;
            bytes += piece.word->bytes;
            continue;
        }
        const bool between = i > 0 && i + 1 < pieces.size() && pieces[i - 1].word &&
                             pieces[i + 1].word &&
                             piece.plain.find_first_not_of(kBlanks) == std::string_view::npos;
        if (between)
            continue;
        flush();
        out += afx::ValidUtf8(piece.plain);
    }
    flush();
    return out;
}

// The text of a phrase: its quotes gone, its escapes undone, its comments apart.
void ReadPhrase(std::string_view text, std::string& phrase, std::string& comment) {
    bool quoted = false, escaped = false;
    int depth = 0;
    for (const char ch : text) {
        std::string& into = depth > 0 ? comment : phrase;
        if (escaped) {
            into += ch;
            escaped = false;
        } else if (ch == '\\' && (quoted || depth > 0))
            escaped = true;
        else if (quoted) {
            if (ch == '"')
                quoted = false;
            else
                phrase += ch;
        } else if (ch == '(') {
            if (depth++ == 0 && !comment.empty())
                comment += ' ';
        } else if (ch == ')' && depth > 0)
            --depth;
        else if (ch == '"' && depth == 0)
            quoted = true;
        else
            into += ch;
    }
}

std::string SenderOf(std::string_view from) {
    // The first mailbox of a list, and where its last angle bracket opens: the
    // address is the one at its end ("Name <address>"), whatever the name holds.
    bool quoted = false, escaped = false, angle = false;
    int depth = 0;
    std::size_t end = from.size(), open = std::string_view::npos;
    for (std::size_t i = 0; i < from.size() && end == from.size(); ++i) {
        const char ch = from[i];
        if (escaped)
            escaped = false;
        else if (ch == '\\' && (quoted || depth > 0))
            escaped = true;
        else if (quoted)
            quoted = ch != '"';
        else if (depth > 0)
            depth += ch == '(' ? 1 : ch == ')' ? -1 : 0;
        else if (ch == '"')
            quoted = true;
        else if (ch == '(')
            ++depth;
        else if (ch == '<') {
            angle = true;
            open = i;
        } else if (ch == '>')
            angle = false;
        else if (ch == ',' && !angle)
            end = i;
    }
    const std::string_view mailbox = from.substr(0, end);
    std::string phrase, comment;
    if (open != std::string_view::npos) {
        const std::string_view rest = mailbox.substr(open + 1);
        const std::string_view address = rest.substr(0, rest.find('>'));
        ReadPhrase(mailbox.substr(0, open), phrase, comment);
        const std::string_view name = Trim(phrase);
        return std::string(name.empty() ? Trim(address) : name);
    }
    // A bare address, or "address (Name)" of old.
    ReadPhrase(mailbox, phrase, comment);
    const std::string_view name = Trim(comment);
    return std::string(name.empty() ? Trim(phrase) : name);
}

std::string CleanText(std::string_view utf8, std::size_t maxChars) {
    const std::string valid = afx::ValidUtf8(utf8);
    std::vector<Word> words = CleanWords(valid);
    std::vector<std::string_view> chars; // the text's code points, words cut
    const Word blank = {" "};
    for (Word& word : words) {
        if (!chars.empty())
            chars.push_back(blank.front());
        if (word.size() > kMaxWordChars) {
            word.resize(kMaxWordChars - kEllipsis.size());
            word.insert(word.end(), kEllipsis.size(), ".");
        }
        chars.insert(chars.end(), word.begin(), word.end());
    }
    if (chars.size() > maxChars) {
        chars.resize(maxChars >= kEllipsis.size() ? maxChars - kEllipsis.size() : 0);
        // Nor blanks nor dots of a word cut before: the dots would run on past the
        // longest word.
        while (!chars.empty() && (chars.back() == " " || chars.back() == "."))
            chars.pop_back();
        // A word cut here takes the dots: together they are no longer than a word.
        const auto wordStart = std::find(chars.rbegin(), chars.rend(), std::string_view(" "));
        const auto lastWord = static_cast<std::size_t>(wordStart - chars.rbegin());
        if (lastWord > kMaxWordChars - kEllipsis.size())
            chars.resize(chars.size() - (lastWord - (kMaxWordChars - kEllipsis.size())));
        chars.insert(chars.end(), std::min(maxChars, kEllipsis.size()), ".");
    }
    std::string text;
    for (const std::string_view ch : chars)
        text += ch;
    return text;
}

MailSender ReadMailHeader(std::string_view block) {
    MailSender sender;
    sender.strName = CleanText(DecodeWords(SenderOf(FieldValue(block, "From"))), kMaxSenderChars);
    sender.strSubject = CleanText(DecodeWords(FieldValue(block, "Subject")), kMaxSubjectChars);
    return sender;
}

} // namespace mailcheck
