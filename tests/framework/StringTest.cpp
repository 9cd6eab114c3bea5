/*
 * Checks how CString stores, copies, clears and looks up text, and how SameLetters compares names.
 * Most cases look at results through the class's own calls; one keeps a raw pointer to the buffer
 * and reads beyond the text's end. The resource language is state of the whole process, so the
 * lookup test that switches it to German also puts English back for whatever runs after it.
 */
#include "framework/String.h"
#include "framework/Resource.h"
#include "res/Resource.h"

#include <gtest/gtest.h>

using afx::CString;

TEST(CString, KeepsEveryByteIncludingNul) {
    // The array has no terminator and a NUL in second place, so the length has to come from
    // sizeof: counting up to the first NUL would give 1 instead of 4.
    const char bytes[] = {'a', '\0', 'b', '\xFF'};
    CString text(bytes, sizeof bytes);
    EXPECT_EQ(text.GetLength(), 4);
    EXPECT_EQ(text.View(), std::string_view(bytes, sizeof bytes));
    CString copy = text;
    // If the two shared one buffer, this append would show in the length of text, which has to
    // stay 4.
    copy += "c";
    EXPECT_EQ(text.GetLength(), 4) << "copies are independent";
    EXPECT_EQ(copy.GetLength(), 5);
}

TEST(CString, NullPointerIsEmpty) {
    CString text(static_cast<const char*>(nullptr));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_STREQ(static_cast<const char*>(text), "");
}

TEST(CString, LoadStringFindsTheTableOfTheLanguageInEffectOrGivesEmpty) {
    CString text = "old";
    EXPECT_TRUE(text.LoadString(afx::AFX_IDP_PARSE_INT));
    EXPECT_EQ(text, "Please enter an integer.") << "English until the start sets another";
    afx::SetResourceLanguage(afx::Language::German);
    EXPECT_TRUE(text.LoadString(afx::AFX_IDP_PARSE_INT));
    EXPECT_EQ(text, "Geben Sie bitte eine ganze Zahl ein.");
    afx::SetResourceLanguage(afx::Language::English);
    // The text still holds the German sentence here, so a failed lookup has to clear it as well as
    // return false.
    EXPECT_FALSE(text.LoadString(4711));
    EXPECT_TRUE(text.IsEmpty());
}

// A text that is emptied or overwritten with a shorter one keeps its buffer: none
// of the earlier bytes may stay there, beyond the new end included.
TEST(CString, KeepsNoEarlierByteInTheBufferItKeeps) {
    constexpr std::string_view kSecret = "a password long enough for the heap: 0123456789";
    const std::pair<const char*, void (*)(CString&)> cases[] = {
        {"Empty", [](CString& text) { text.Empty(); }},
        {"a short text moved in", [](CString& text) { text = CString("ab"); }},
        {"a short text copied in",
         [](CString& text) {
             const CString shorter("ab");
             text = shorter;
         }},
    };
    for (const auto& [what, change] : cases) {
        CString text(kSecret);
        const char* buffer = text.GetString();
        change(text);
        // Must stop the case on failure: once the text has moved to another buffer, the old
        // pointer may dangle and the read below would touch freed memory.
        ASSERT_EQ(text.GetString(), buffer) << what << ": the buffer is still the text's";
        const auto length = static_cast<std::size_t>(text.GetLength());
        // Runs from the new end to the old one: after "ab" replaces the 47 characters, the 45
        // bytes from offset 2 on must all be NUL.
        const std::string_view held(buffer + length, kSecret.size() - length);
        EXPECT_EQ(held.find_first_not_of('\0'), std::string_view::npos) << what << " left " << held;
    }
}

// Names compare letter for letter, A to Z folded alone: a byte beyond ASCII that a
// Latin-1 locale would fold (Ä, ä) stays itself.
TEST(SameLetters, FoldsOnlyAsciiLetters) {
    struct Case {
        std::string_view a, b;
        bool same;
    };
    // '@' and '`', like '[' and '{', lie just outside the letters and differ by 0x20 alone, so
    // folding by that bit without a range check fails here. The pair with a NUL inside is given
    // its length, because a plain literal would end at the NUL.
    constexpr Case kCases[] = {
        {"POP3S", "pop3s", true}, {"Utf-8", "uTF-8", true},
        {"", "", true},           {"pop3s", "pop3", false},
        {"pop3", "pop3s", false}, {"@", "`", false},
        {"[", "{", false},        {"\xC4", "\xE4", false},
        {"\xC4", "\xC4", true},   {std::string_view("a\0b", 3), std::string_view("A\0B", 3), true},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(afx::SameLetters(c.a, c.b), c.same) << '"' << c.a << "\" vs \"" << c.b << '"';
    static_assert(afx::SameLetters("TRAY", "tray"), "usable in constant expressions");
}
