// The user's interface language as the platform tells it (Windows under Wine: from
// the Unix locale it runs in); the test's environment names the one expected.
#include "framework/Language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(UserLanguage, IsThePlatformsUiLanguage) {
    const char* expected = std::getenv("MOBRIK_EXPECT_LANGUAGE");
    ASSERT_NE(expected, nullptr) << "the test names the language it runs in";
    EXPECT_EQ(afx::GetUserUiLanguage(),
              std::string(expected) == "German" ? afx::Language::German : afx::Language::English);
}
