// The form exchange and the dialog's own commands, over the fake dialog's
// controls and the fake message box.
#include "framework/DataExchange.h"
#include "framework/Dialog.h"
#include "framework/Resource.h"
#include "res/Resource.h"
#include "tests/fakes/EventLog.h"
#include "tests/fakes/FakeDialog.h"
#include "tests/fakes/FakeMessageBox.h"
#include "tests/fakes/FakeWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace afx;

namespace {

// Checks a form's data exchange and a dialog's OK and Cancel handling without a real window. The
// tests put values into fake controls, call UpdateData or dispatch a message, and then compare the
// form's members, the recorded message boxes and the event log. Those fakes are shared state, so
// the fixture resets them and creates the controls before a test begins. The steps of the form's
// exchange run in a fixed order, and the failure tests use that order to see where the exchange
// stopped.
constexpr const char* kNotANumber = "Please enter an integer.";
constexpr const char* kOutOfRange = "Please enter an integer between 1 and 3600.";

// A form of the same shape as the settings form: texts, a checked number, a box.
class Form : public CDialog {
public:
    Form() : CDialog(res::IDD_MAIN) {}

    CString m_strServer = "before";
    int m_nMinutes = 5;
    int m_bFlag = 1;
    int exchanges = 0;

protected:
    // Serves both directions, reading and filling. The range test follows directly on the step
    // that reads its number, and the check box comes last, so a failure in the minutes leaves the
    // server taken and m_bFlag untouched. The counter goes up before any step can fail.
    void DoDataExchange(CDataExchange* pDX) override {
        ++exchanges;
        DDX_Text(pDX, res::IDC_SERVER, m_strServer);
        DDX_Text(pDX, res::IDC_MINUTES, m_nMinutes);
        DDV_MinMaxInt(pDX, m_nMinutes, 1, 3600);
        DDX_Check(pDX, res::IDC_PLAY_SOUND, m_bFlag);
    }
};

class Exchange : public testing::Test {
protected:
    // The failure test also calls this by hand, to start each of its cases from empty records.
    void SetUp() override {
        fake::ResetAll();
        fake::CreateControls(res::IDD_MAIN);
    }

    static fake::Control& Control(int nID) { return fake::Dialog().controls.at(nID); }

    void FillForm(const std::string& minutes, afx::UINT check) {
        Control(res::IDC_SERVER).text = "pop.example.org";
        Control(res::IDC_MINUTES).text = minutes;
        Control(res::IDC_PLAY_SOUND).check = check;
    }

    Form form;
};

TEST_F(Exchange, ValidFormIsTakenWhole) {
    // The blanks around the number are accepted, so " 42 " reads as 42. The flag starts as 1, so
    // the 0 below must come from the control.
    FillForm(" 42 ", BST_UNCHECKED);
    EXPECT_TRUE(form.UpdateData(TRUE));
    EXPECT_EQ(form.m_strServer, "pop.example.org");
    EXPECT_EQ(form.m_nMinutes, 42);
    EXPECT_EQ(form.m_bFlag, 0);
    EXPECT_TRUE(fake::MessageBoxes().shown.empty());
}

TEST_F(Exchange, FailureShowsOneMessageThenSelectsTheFieldAndSkipsTheRest) {
    struct Case {
        std::string minutes;
        const char* message;
        int minutesAfter; // the number read before the range test failed, or the old value
    };
    // "12a" and "" fail as numbers, so the old 5 stays. "0" and "3601" are read and then miss the
    // range by one. 99999999999 does not fit an int and is held at 2147483647, so it gets the
    // range message, not the one for text that is no number.
    for (const Case& c :
         {Case{"12a", kNotANumber, 5}, Case{"", kNotANumber, 5}, Case{"0", kOutOfRange, 0},
          Case{"3601", kOutOfRange, 3601}, Case{"99999999999", kOutOfRange, 2147483647}}) {
        SCOPED_TRACE(c.minutes);
        // Without a fresh start the second case would count two boxes and could find the first
        // case's events.
        SetUp();
        // The form outlives the reset of the fakes, so its members are put back by hand.
        form.m_strServer = "before";
        form.m_nMinutes = 5;
        form.m_bFlag = 1;
        FillForm(c.minutes, BST_UNCHECKED);
        // No selection, and the focus on another field, so that the checks below cannot pass on
        // the starting state alone.
        Control(res::IDC_MINUTES).selStart = Control(res::IDC_MINUTES).selEnd = 0;
        fake::Dialog().focus = res::IDC_SERVER;

        EXPECT_FALSE(form.UpdateData(TRUE));

        ASSERT_EQ(fake::MessageBoxes().shown.size(), 1u);
        EXPECT_EQ(fake::MessageBoxes().shown[0].text, c.message);
        EXPECT_EQ(fake::MessageBoxes().shown[0].type, MB_ICONEXCLAMATION);
        EXPECT_EQ(form.m_strServer, "pop.example.org") << "steps before the failure took effect";
        EXPECT_EQ(form.m_nMinutes, c.minutesAfter);
        EXPECT_EQ(form.m_bFlag, 1) << "the check box after the failure was not read";
        EXPECT_EQ(fake::Dialog().focus, res::IDC_MINUTES);
        const auto& minutes = Control(res::IDC_MINUTES);
        EXPECT_EQ(minutes.selStart, 0);
        EXPECT_EQ(minutes.selEnd, static_cast<int>(c.minutes.size()))
            << "the whole text is selected";
        // The focus moves only when the box has been closed.
        const auto& events = fake::Events();
        // If the box was never closed this is end(), which is not before focused, so the
        // comparison fails as it should.
        const auto closed = std::find(events.begin(), events.end(), "MessageBox closed");
        const auto focused = std::find(events.begin(), events.end(), "GotoDlgCtrl(1000)");
        ASSERT_NE(focused, events.end());
        EXPECT_LT(closed, focused);
    }
}

TEST_F(Exchange, FormIsFilledWithoutTests) {
    form.m_strServer = "pop.example.net";
    form.m_nMinutes = -1; // outside the range: shown, not tested
    form.m_bFlag = 1;
    EXPECT_TRUE(form.UpdateData(FALSE));
    EXPECT_EQ(Control(res::IDC_SERVER).text, "pop.example.net");
    EXPECT_EQ(Control(res::IDC_MINUTES).text, "-1");
    EXPECT_EQ(Control(res::IDC_PLAY_SOUND).check, BST_CHECKED);
    form.m_bFlag = 0;
    // Also above 3600, and written as plain digits without a thousands separator.
    form.m_nMinutes = 4294;
    EXPECT_TRUE(form.UpdateData(FALSE));
    EXPECT_EQ(Control(res::IDC_MINUTES).text, "4294");
    EXPECT_EQ(Control(res::IDC_PLAY_SOUND).check, BST_UNCHECKED);
    EXPECT_TRUE(fake::MessageBoxes().shown.empty());
}

TEST_F(Exchange, CheckBoxReadsAsZeroOrOne) {
    FillForm("5", BST_CHECKED);
    // Neither possible result, so the 1 must have been read from the control.
    form.m_bFlag = 7;
    EXPECT_TRUE(form.UpdateData(TRUE));
    EXPECT_EQ(form.m_bFlag, 1);
}

TEST_F(Exchange, RangeMessageNamesTheBoundsInTheLanguageInEffect) {
    CString message;
    AfxFormatString2(message, afx::AFX_IDP_PARSE_INT_RANGE, "-7", "12");
    EXPECT_EQ(message, "Please enter an integer between -7 and 12.");
    // The language is set outside the form, so it goes back to English as soon as the German text
    // is built; other tests here compare English messages.
    afx::SetResourceLanguage(afx::Language::German);
    AfxFormatString2(message, afx::AFX_IDP_PARSE_INT_RANGE, "-7", "12");
    afx::SetResourceLanguage(afx::Language::English);
    EXPECT_EQ(message, "Geben Sie bitte eine ganze Zahl zwischen -7 und 12 ein.");
}

TEST_F(Exchange, InitialisationFillsTheFormOnce) {
    fake::AttachWindow(&form, false);
    form.m_strServer = "pop.example.com";
    EXPECT_EQ(form.Dispatch(WM_INITDIALOG, 0, 0), TRUE) << "the platform sets the first focus";
    EXPECT_EQ(form.exchanges, 1);
    EXPECT_EQ(Control(res::IDC_SERVER).text, "pop.example.com");
}

TEST_F(Exchange, OkTakesTheFormAndEndsOnlyWhenValid) {
    fake::AttachWindow(&form, true);
    FillForm("abc", BST_CHECKED);
    form.Dispatch(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(afx::IDOK), BN_CLICKED), 0);
    EXPECT_TRUE(fake::Dialog().ended.empty()) << "a failing form does not end the dialog";
    EXPECT_EQ(fake::MessageBoxes().shown.size(), 1u);

    // Only the faulty field is corrected. The list of endings then holds exactly one entry, from
    // the second OK.
    Control(res::IDC_MINUTES).text = "10";
    form.Dispatch(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(afx::IDOK), BN_CLICKED), 0);
    EXPECT_EQ(fake::Dialog().ended, std::vector<int>{static_cast<int>(afx::IDOK)});
    EXPECT_EQ(form.m_nMinutes, 10);
}

TEST_F(Exchange, CancelEndsWithoutTakingTheForm) {
    fake::AttachWindow(&form, true);
    FillForm("abc", BST_CHECKED);
    form.Dispatch(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(afx::IDCANCEL), BN_CLICKED), 0);
    EXPECT_EQ(fake::Dialog().ended, std::vector<int>{static_cast<int>(afx::IDCANCEL)});
    // The "abc" would have raised a box had the form been read at all.
    EXPECT_EQ(form.exchanges, 0);
    EXPECT_TRUE(fake::MessageBoxes().shown.empty());
}

TEST_F(Exchange, OtherNoticesOfTheOkControlAreNoCommand) {
    fake::AttachWindow(&form, true);
    FillForm("10", BST_CHECKED);
    // The low word of wParam names the control and the high word the notice. With the OK id but a
    // notice other than BN_CLICKED, the message must fall through to the default handling.
    form.Dispatch(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(afx::IDOK), 0x0300 /* EN_CHANGE */), 0);
    EXPECT_TRUE(fake::Dialog().ended.empty());
    EXPECT_EQ(fake::ShownIf([](const fake::Event& event) {
                  return event.Is("DefWindowProc", {WM_COMMAND});
              }).size(),
              1u)
        << "the default handling";
}

} // namespace
