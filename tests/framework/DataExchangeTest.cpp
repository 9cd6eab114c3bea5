/*
 * Checks ReadWholeNumber against a table of texts, each run as a test of its own. A row states
 * whether the text is a whole number and, if so, its value; the test body also checks that a
 * refused text leaves the caller's variable alone.
 */
#include "framework/DataExchange.h"

#include <gtest/gtest.h>

#include <string>

using afx::ReadWholeNumber;

namespace {

struct Reading {
    const char* name;
    std::string text;
    bool isWholeNumber;
    int value; // when it is one
};

class WholeNumber : public testing::TestWithParam<Reading> {};

TEST_P(WholeNumber, ReadsAsTheFrameworkDoes) {
    const Reading& reading = GetParam();
    // A value no row expects, so an unwanted write is noticed.
    int value = -4711;
    ASSERT_EQ(ReadWholeNumber(reading.text, value), reading.isWholeNumber)
        << '"' << reading.text << '"';
    EXPECT_EQ(value, reading.isWholeNumber ? reading.value : -4711)
        << "a failed reading leaves the value";
}

// Only the first 31 characters count. After 31 zeros the 5 is cut off, giving 0; 29 blanks and
// "12" fill the 31, so "abc" is never seen; 31 blanks leave no digit. The lowest int is written as
// -2147483647 - 1 because 2147483648 does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Texts, WholeNumber,
    testing::Values(
        Reading{"Empty", "", false, 0}, Reading{"OnlyBlanks", " \t ", false, 0},
        Reading{"Plain", "12", true, 12}, Reading{"BlanksAndTabsAround", " \t 12\t  ", true, 12},
        Reading{"PlusSign", "+12", true, 12}, Reading{"MinusSign", "-12", true, -12},
        Reading{"Zero", "0", true, 0}, Reading{"TwoZeros", "00", true, 0},
        Reading{"MinusZero", "-0", false, 0}, Reading{"PlusZeros", "+000", false, 0},
        Reading{"SignAlone", "-", false, 0}, Reading{"LetterAfter", "12a", false, 0},
        Reading{"BlankInside", "1 2", false, 0}, Reading{"LetterFirst", "a12", false, 0},
        Reading{"NewlineIsNotABlank", "12\n", false, 0}, Reading{"One", "1", true, 1},
        Reading{"Top", "3600", true, 3600}, Reading{"AboveTop", "3601", true, 3601},
        Reading{"ElevenDigitsSaturate", "12345678901", true, 2147483647},
        Reading{"NegativeElevenDigits", "-12345678901", true, -2147483647 - 1},
        Reading{"Int32Limits", "-2147483648", true, -2147483647 - 1},
        Reading{"ThirtyOneZerosThenFive", std::string(31, '0') + "5", true, 0},
        Reading{"OnlyThirtyOneCharactersCount", std::string(29, ' ') + "12abc", true, 12},
        Reading{"CutBeforeAnyDigit", std::string(31, ' ') + "7", false, 0}),
    [](const testing::TestParamInfo<Reading>& param) { return std::string(param.param.name); });

} // namespace
