// CString::LoadString over a program's string table of the test's own: the
// program's text wins, the framework's own strings have texts of their own.
#include "framework/Resource.h"
#include "framework/String.h"

#include <gtest/gtest.h>

namespace {

constexpr afx::UINT kProgramsOwn = 7;

} // namespace

// This program's string table: one string of its own, and its own words for one of
// the framework's.
const char* afx::FindStringResource(UINT nID) {
    switch (nID) {
    case kProgramsOwn:
        return "own";
    case AFX_IDP_PARSE_INT_RANGE:
        return "between %1 and %2, please";
    default:
        return nullptr;
    }
}

TEST(StringTable, TheProgramsTextElseTheFrameworksElseEmpty) {
    struct Case {
        afx::UINT id;
        bool found;
        const char* text;
    };
    for (const Case& c :
         {Case{kProgramsOwn, true, "own"},
          Case{afx::AFX_IDP_PARSE_INT_RANGE, true, "between %1 and %2, please"},
          Case{afx::AFX_IDP_PARSE_INT, true, "Please enter an integer."}, Case{4711, false, ""}}) {
        SCOPED_TRACE(c.id);
        afx::CString text = "old";
        EXPECT_EQ(text.LoadString(c.id), c.found ? afx::TRUE : afx::FALSE);
        EXPECT_EQ(text, c.text);
    }
}
