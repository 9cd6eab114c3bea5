// The user's interface language as the Linux backend reads it from the environment.
#include "framework/Language.h"

#include <gtest/gtest.h>

namespace {

using afx::Language;

// A null pointer stands for an unset variable, and an empty string must count the same.
TEST(Language, TheFirstOfTheUsersLanguagesThatTheProgramSpeaks) {
    struct Case {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        Language expected;
    };
    constexpr Language en = Language::English;
    constexpr Language de = Language::German;
    // LC_ALL goes before LC_MESSAGES, and that before LANG. LANGUAGE is a list that goes before
    // them all, and its first spoken entry wins: "fr:de_DE:en" gives German, while "fr:it" has
    // none and falls back to LANG. A locale of exactly "C" or "POSIX" switches LANGUAGE off, but
    // "C.UTF-8" does not.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, en},
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", de},
        {nullptr, nullptr, nullptr, "de_AT@euro", de},
        {nullptr, nullptr, nullptr, "fr_FR.UTF-8", en},
        {"", "", "", "de_CH.UTF-8", de},
        {nullptr, nullptr, "en_GB.UTF-8", "de_DE.UTF-8", en},
        {nullptr, "de_DE.UTF-8", "en_US.UTF-8", "en_US.UTF-8", de},
        {"de", nullptr, nullptr, "en_US.UTF-8", de},
        {"fr:de_DE:en", nullptr, nullptr, "en_US.UTF-8", de},
        {"fr:it", nullptr, nullptr, "de_DE.UTF-8", de},
        {"en_GB:de", nullptr, nullptr, "de_DE.UTF-8", en},
        {"de", nullptr, nullptr, "C.UTF-8", de},
        {"de", "C", nullptr, "de_DE.UTF-8", en},
        {"de", nullptr, nullptr, "POSIX", en},
        {"DE", nullptr, nullptr, "C.UTF-8", de},
        {"deu", nullptr, nullptr, nullptr, en},
    };
    for (const Case& c : cases) {
        // Null pointers are replaced by "(unset)", since a std::string cannot be built from or
        // joined with one.
        SCOPED_TRACE(std::string("LANGUAGE=") + (c.language ? c.language : "(unset)") +
                     " LC_ALL=" + (c.lcAll ? c.lcAll : "(unset)") +
                     " LC_MESSAGES=" + (c.lcMessages ? c.lcMessages : "(unset)") +
                     " LANG=" + (c.lang ? c.lang : "(unset)"));
        EXPECT_EQ(afx::LanguageOfLocale(c.language, c.lcAll, c.lcMessages, c.lang), c.expected);
    }
}

} // namespace
