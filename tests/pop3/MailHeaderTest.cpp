// Who wrote and what about, from header blocks as servers send them, and as anyone
// who sends mail can write them.
#include "mailcheck/MailHeader.h"

#include "framework/Charsets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace mailcheck;

namespace {

// Checks the reading of sender and subject, first step by step and then as a whole. FieldValue
// takes a field out of the header block, DecodeWords turns encoded words into UTF-8, SenderOf
// picks the name or address out of a From value, and ReadMailHeader gives both texts ready to
// show, cleaned and cut. The tests share no state, and a table row's name goes into the failure
// message through SCOPED_TRACE. The character set conversions are checked on their own at the end.
struct TextCase {
    const char* name;
    std::string input;
    std::string expected;
};

TEST(MailHeader, FieldsAreFoundUnfoldedAndEndWithTheHeader) {
    // Unfolding removes the line break and keeps the blanks after it: Hello, CRLF, two blanks and
    // big become Hello, two blanks and big. The first empty line ends the header, so a Subject
    // after it is body text. A field that is not found gives an empty string.
    const std::vector<TextCase> cases = {
        {"plain", "From: a@example.org\r\nSubject: Hi\r\n", "Hi"},
        {"any case", "from: a@b\r\nSUBJECT: Loud\r\n", "Loud"},
        {"folded, its blanks kept", "Subject: Hello\r\n  big\r\n\tworld\r\nTo: x\r\n",
         "Hello  big\tworld"},
        {"bare LF lines", "Subject: one\n two\nFrom: a\n", "one two"},
        {"blank before the colon", "Subject : old style\r\n", "old style"},
        {"the first of two", "Subject: first\r\nSubject: second\r\n", "first"},
        {"a name that only begins alike", "Subjects: no\r\nSubject: yes\r\n", "yes"},
        {"none", "From: a@b\r\n", ""},
        {"in the body is not in the header", "From: a@b\r\n\r\nSubject: body\r\n", ""},
        {"a continuation before any field", "  Subject: no\r\nX: y\r\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FieldValue(c.input, "Subject"), c.expected);
    }
}

TEST(MailHeader, EncodedWordsDecodeInEachEncodingAndSet) {
    // A hex escape in a C++ literal takes in every hex digit after it, so literals are split where
    // such a letter follows, as the e after 9F. In the split character's row neither word is valid
    // UTF-8 by itself: the bytes C3 and A4 must be joined before they are converted.
    const std::vector<TextCase> cases = {
        {"B, UTF-8", "=?UTF-8?B?R3LDvMOfZSwgSsO8cmdlbg==?=",
         "Gr\xC3\xBC\xC3\x9F"
         "e, J\xC3\xBCrgen"},
        {"Q, ISO-8859-1, underscores are spaces", "=?ISO-8859-1?Q?Gr=FC=DFe_aus_K=F6ln?=",
         "Gr\xC3\xBC\xC3\x9F"
         "e aus K\xC3\xB6ln"},
        {"Q, ISO-8859-2", "=?iso-8859-2?q?=A9koda?=", "\xC5\xA0koda"},
        {"B, ISO-8859-7", "=?ISO-8859-7?B?xevd7ec=?=", "\xCE\x95\xCE\xBB\xCE\xAD\xCE\xBD\xCE\xB7"},
        {"B, Windows-1251",
         "=?windows-1251?B?z/Do4uXy?=", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        {"Q, Windows-1252's euro", "=?Windows-1252?Q?=80_5?=", "\xE2\x82\xAC 5"},
        {"lower-case encoding", "=?utf-8?q?caf=C3=A9?=", "caf\xC3\xA9"},
        {"B without padding", "=?UTF-8?B?w6Q?=", "\xC3\xA4"},
        {"a language after the set", "=?UTF-8*de?Q?Hallo?=", "Hallo"},
        {"text around a word", "Re: =?UTF-8?Q?=C3=A4?= again", "Re: \xC3\xA4 again"},
        {"blanks between two words go", "=?UTF-8?Q?a?=  \t =?UTF-8?Q?b?=", "ab"},
        {"other text between two words stays", "=?UTF-8?Q?a?= x =?UTF-8?Q?b?=", "a x b"},
        {"a character split between two words", "=?UTF-8?B?ww==?= =?UTF-8?B?pA==?=", "\xC3\xA4"},
        {"two sets side by side", "=?ISO-8859-1?Q?=E4?= =?UTF-8?Q?=C3=B6?=", "\xC3\xA4\xC3\xB6"},
        {"raw UTF-8",
         "Gr\xC3\xBC\xC3\x9F"
         "e",
         "Gr\xC3\xBC\xC3\x9F"
         "e"},
        {"a raw byte that is no UTF-8", "K\xF6ln", "K\xEF\xBF\xBDln"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeWords(c.input), c.expected);
    }
}

TEST(MailHeader, MalformedEncodedWordsStayAsWritten) {
    // A word that does not parse comes back unchanged. Where the word is well formed and only its
    // bytes are bad, they become U+FFFD (EF BF BD): C3 opens a two-byte character and 28 cannot
    // continue it, so the result is U+FFFD and the bracket that 28 stands for.
    const std::vector<TextCase> cases = {
        {"unknown encoding", "=?UTF-8?X?abc?=", "=?UTF-8?X?abc?="},
        {"not base64", "=?UTF-8?B?#$%?=", "=?UTF-8?B?#$%?="},
        {"a cut Q escape", "=?UTF-8?Q?a=Z?=", "=?UTF-8?Q?a=Z?="},
        {"Q escape at the end", "=?UTF-8?Q?a=?=", "=?UTF-8?Q?a=?="},
        {"unterminated", "=?UTF-8?Q?open", "=?UTF-8?Q?open"},
        {"no set", "=??Q?a?=", "=??Q?a?="},
        {"a blank inside", "=?UTF-8?Q?a b?=", "=?UTF-8?Q?a b?="},
        {"a set the platform lacks gives its ASCII", "=?x-nonesuch?Q?a=E4b?=",
         "a\xEF\xBF\xBD"
         "b"},
        {"a broken one, then a good one", "=?UTF-8?Q?=ZZ =?UTF-8?Q?ok?=", "=?UTF-8?Q?=ZZ ok"},
        {"invalid UTF-8 inside", "=?UTF-8?Q?=C3=28?=", "\xEF\xBF\xBD("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeWords(c.input), c.expected);
    }
}

TEST(MailHeader, TheSenderIsTheDisplayNameElseTheAddress) {
    // A quoted name loses its quotes and backslashes, and a comma or bracket inside the quotes
    // does not count as syntax. An empty name falls back to the address. Encoded words come back
    // undecoded, so nothing inside them can be taken for a comma or a bracket.
    const std::vector<TextCase> cases = {
        {"name and address", "Jane Doe <jane@example.org>", "Jane Doe"},
        {"quoted name with a comma", "\"Doe, Jane\" <jane@example.org>", "Doe, Jane"},
        {"escaped quotes", "\"Jane \\\"JD\\\" Doe\" <j@example.org>", "Jane \"JD\" Doe"},
        {"address alone in brackets", "<jane@example.org>", "jane@example.org"},
        {"blank name", "  \"\" <jane@example.org>", "jane@example.org"},
        {"bare address", "jane@example.org", "jane@example.org"},
        {"address and a comment of old", "jane@example.org (Jane Doe)", "Jane Doe"},
        {"the first of a list", "a@example.org, b@example.org", "a@example.org"},
        {"an encoded name, left for decoding", "=?UTF-8?Q?J=C3=BCrgen?= <j@example.org>",
         "=?UTF-8?Q?J=C3=BCrgen?="},
        {"a bracket in the quoted name is no address", "\"a <b>\" <c@example.org>", "a <b>"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SenderOf(c.input), c.expected);
    }
}

struct HeaderCase {
    const char* name;
    std::string block;
    std::string sender;
    std::string subject;
};

// Headers as anyone can write them: what could hide, reorder or fake what is shown
// goes; markup stays as text (the notification escapes it where its service reads
// markup); nothing grows beyond its cut.
TEST(MailHeader, HostileHeadersComeOutPlainAndShort) {
    const std::string tenThousand(10000, 'a');
    // The three dots count towards the limit, so a cut word is exactly kMaxWordChars long.
    const std::string cutWord = std::string(kMaxWordChars - 3, 'a') + "...";
    // Controls vanish, while runs of blanks, line ends among them, shrink to one: the Q text
    // 1=002=07_3=0D=0A4 holds NUL, BEL and CR LF and comes out as 12 3 4. In the link row the word
    // from href= on has 36 characters and keeps 29 before its dots. The raw NUL row passes its
    // length, 18, because a string built from the bare literal would end at the NUL.
    const std::vector<HeaderCase> cases = {
        {"an ordinary message",
         "Return-Path: <j@example.org>\r\nFrom: =?UTF-8?Q?J=C3=BCrgen?= <j@example.org>\r\n"
         "Subject: =?ISO-8859-1?Q?Gr=FC=DFe?=\r\n",
         "J\xC3\xBCrgen",
         "Gr\xC3\xBC\xC3\x9F"
         "e"},
        {"markup stays as text",
         "From: <b>Boss</b> <x@example.org>\r\nSubject: <i>a</i> &amp; b\r\n", "<b>Boss</b>",
         "<i>a</i> &amp; b"},
        {"an image", "From: x@example.org\r\nSubject: <img src=x onerror=alert(1)>\r\n",
         "x@example.org", "<img src=x onerror=alert(1)>"},
        {"a link", "From: x@example.org\r\nSubject: <a href=\"https://evil.example/\">pay</a>\r\n",
         "x@example.org", "<a href=\"https://evil.example/\">..."},
        {"right-to-left override, encoded",
         "From: =?UTF-8?B?4oCuZ25wLmV4ZeKArCBCYW5r?= <x@example.org>\r\nSubject: s\r\n",
         "gnp.exe Bank", "s"},
        {"every bidirectional control and zero-width character",
         "From: P\xE2\x80\x8B"
         "a\xE2\x80\x8C"
         "y\xE2\x80\x8D"
         "p\xE2\x81\xA0"
         "a\xEF\xBB\xBF"
         "l\xE2\x80\x8E"
         "\xE2\x80\x8F\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD\xE2\x81\xA6\xE2\x81\xA7"
         "\xE2\x81\xA8\xE2\x81\xA9\xD8\x9C\xC2\xAD <x@example.org>\r\n",
         "Paypal", ""},
        {"a 10,000-character word",
         "From: " + tenThousand + "\r\nSubject: =?UTF-8?Q?" + tenThousand + "?=\r\n", cutWord,
         cutWord},
        {"controls and NUL",
         "From: a\x01"
         "b\x7F"
         "c\xC2\x85"
         "d <x@example.org>\r\nSubject: =?UTF-8?Q?1=002=07_3=0D=0A4?=\r\n",
         "abcd", "12 3 4"},
        {"a raw NUL", std::string("Subject: be\0fore\r\n", 18), "", "before"},
        {"blanks run together and trimmed", "Subject: \t  a \xC2\xA0 \xE2\x80\x83 b  \r\n", "",
         "a b"},
        {"no From, no Subject", "X-Other: 1\r\n", "", ""},
        {"a missing header block", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MailSender sender = ReadMailHeader(c.block);
        EXPECT_EQ(sender.strName, c.sender);
        EXPECT_EQ(sender.strSubject, c.subject);
    }
}

// Counts characters by skipping UTF-8 continuation bytes, which have the form 10xxxxxx. For C3 B6
// the mask gives C0 and then 80, so the pair counts once. The text must already be valid UTF-8.
std::size_t Chars(const std::string& utf8) {
    std::size_t count = 0;
    for (const char ch : utf8)
        count += (static_cast<unsigned char>(ch) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

TEST(MailHeader, EachFieldIsCutToItsLengthInCharacters) {
    // 40 times five characters make 200, in 240 bytes, so a cut that counted bytes would show.
    std::string words;
    for (int i = 0; i < 40; ++i)
        words += "w\xC3\xB6rd ";
    const MailSender sender =
        ReadMailHeader("From: " + words + "<x@example.org>\r\nSubject: " + words + "\r\n");
    // Full length is reached only if the last character kept before the dots is no blank. These
    // words repeat every five characters, so a limit that is three more than a multiple of five
    // would come out one short.
    EXPECT_EQ(Chars(sender.strName), kMaxSenderChars) << sender.strName;
    EXPECT_EQ(Chars(sender.strSubject), kMaxSubjectChars) << sender.strSubject;
    EXPECT_EQ(sender.strSubject.substr(sender.strSubject.size() - 3), "...");
    EXPECT_TRUE(sender.strSubject.starts_with("w\xC3\xB6rd w\xC3\xB6rd "));
    // The cut never ends in a blank before its dots, nor splits a character.
    EXPECT_EQ(CleanText("ab cd", 5), "ab cd");
    // Six less three dots leaves room for ab and a blank; the blank goes, and the result has five
    // characters.
    EXPECT_EQ(CleanText("ab cdef", 6), "ab...");
    EXPECT_EQ(CleanText("\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6", 4), "\xC3\xA4...");
    EXPECT_EQ(CleanText("abcdef", 2), "..");
}

TEST(Charsets, NamedSetsConvertAndUnknownOnesSaySo) {
    std::string utf8;
    EXPECT_TRUE(afx::CharsetToUtf8("ISO-8859-15", "\xA4", utf8));
    EXPECT_EQ(utf8, "\xE2\x82\xAC");
    EXPECT_TRUE(afx::CharsetToUtf8("windows-1250", "\x8A", utf8));
    EXPECT_EQ(utf8, "\xC5\xA0");
    // A byte outside the set is replaced and the call still succeeds; false is kept for an unknown
    // set.
    EXPECT_TRUE(afx::CharsetToUtf8("us-ascii", "a\xE4", utf8));
    EXPECT_EQ(utf8, "a\xEF\xBF\xBD");
    EXPECT_TRUE(afx::CharsetToUtf8("UTF-8", "\xED\xA0\x80", utf8)) << "a surrogate";
    EXPECT_EQ(utf8, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    // The text of the call before is still in utf8, so the next check also shows that a failure
    // empties it.
    EXPECT_FALSE(afx::CharsetToUtf8("x-nonesuch", "abc", utf8));
    EXPECT_EQ(utf8, "");
    // One U+FFFD stands for each bad byte: two for C0 AF and four for F4 90 80 80.
    EXPECT_EQ(afx::ValidUtf8("\xC0\xAF"
                             "a\xF4\x90\x80\x80"),
              "\xEF\xBF\xBD\xEF\xBF\xBD"
              "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD")
        << "overlong, beyond U+10FFFF";
    // The program's own text and back: ASCII and a letter of Western code pages.
    EXPECT_EQ(afx::TextToUtf8(afx::Utf8ToText("M\xC3\xBCller").View()), "M\xC3\xBCller");
}

} // namespace
