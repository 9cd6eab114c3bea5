// The settings form's exchange with the Settings record and the Exit command, on
// the main window with the fake dialog, message box and store.
#include "app/MailCheckDlg.h"
#include "framework/App.h"
#include "framework/DataExchange.h"
#include "framework/Resource.h"
#include "res/Charset.h"
#include "res/Resource.h"
#include "settings/SettingsStore.h"
#include "tests/app/MailCheckDlgTestAccess.h"
#include "tests/fakes/EventLog.h"
#include "tests/fakes/FakeApp.h"
#include "tests/fakes/FakeDialog.h"
#include "tests/fakes/FakeMessageBox.h"
#include "tests/fakes/FakeProtect.h"
#include "tests/fakes/FakeWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace afx;
using app::CMailCheckDlg;

namespace {

using Dlg = app::MailCheckDlgTestAccess;

// This text belongs to minutes that do not parse, where the record keeps its old number; the next
// one belongs to a number that parsed and was stored before its range was tested.
constexpr const char* kNotANumber = "Please enter an integer.";
constexpr const char* kOutOfRange = "Please enter an integer between 1 and 3600.";

// The main window with its protected members in reach.
class Form : public CMailCheckDlg {
public:
    using CMailCheckDlg::DoDataExchange;
    using CMailCheckDlg::OnOK;
};

// How the calls of these names read, in order.
std::vector<std::string> Only(std::initializer_list<std::string_view> calls) {
    return fake::Shown(calls);
}

// The form lives as long as the test, and SetUp resets the fakes but none of the form's members. A
// loop that calls SetUp again for each case must therefore set every member its expectations start
// from.
class SettingsForm : public testing::Test {
protected:
    void SetUp() override {
        // Several tests call SetUp once more per case and then expect exact message and event
        // counts, so what an earlier case recorded has to go before the controls and the registry
        // key are set up.
        fake::ResetAll();
        fake::CreateControls(res::IDD_MAIN);
        m_app.SetRegistryKey(settings::kRegistryKey);
    }

    static fake::Control& Control(int nID) { return fake::Dialog().controls.at(nID); }

    // Writes straight into the fake controls; the record sees nothing of it until UpdateData(TRUE)
    // or OnOK reads the form. The show-senders box and the open-mail command are left as they are.
    void Type(const std::string& server, const std::string& user, const std::string& password,
              const std::string& minutes, afx::UINT playSound) {
        Control(res::IDC_SERVER).text = server;
        Control(res::IDC_USER).text = user;
        Control(res::IDC_PASSWORD).text = password;
        Control(res::IDC_MINUTES).text = minutes;
        Control(res::IDC_PLAY_SOUND).check = playSound;
    }

    // Declared before the form, so it is constructed first and destroyed last.
    afx::CWinApp m_app;
    Form form;
};

// The note under the server field follows the server the form holds, in both
// directions: a server reached without TLS is named as such.
TEST_F(SettingsForm, TheServerNoteSaysWhenThePasswordCrossesTheNetworkInTheClear) {
    constexpr const char* kPlain = "Not encrypted: the password crosses the network in the clear.";
    struct Case {
        const char* server;
        const char* note;
    };
    for (const Case& c : {Case{"pop.example.org", kPlain}, Case{"pop.example.org:110", kPlain},
                          Case{"10.0.0.7:1110", kPlain}, Case{"pop3s://pop.example.org", ""},
                          Case{"pop.example.org:995", ""}, Case{"pop3s://pop.example.org:1995", ""},
                          Case{"", ""}, Case{"pop3s://", ""}}) {
        SCOPED_TRACE(c.server);
        SetUp();
        Dlg::Server(form) = c.server;
        EXPECT_TRUE(form.UpdateData(FALSE));
        EXPECT_EQ(Control(res::IDC_SERVER_NOTE).text, c.note) << "filled";
        // Without this the note left by the filling above would satisfy the second expectation
        // even if reading never touched it.
        Control(res::IDC_SERVER_NOTE).text = "stale";
        Type(c.server, "someone", "pw", "5", afx::BST_UNCHECKED);
        EXPECT_TRUE(form.UpdateData(TRUE));
        EXPECT_EQ(Control(res::IDC_SERVER_NOTE).text, c.note) << "read";
    }
    SetUp();
    // The language is set outside the form and would outlast this step, so it goes back to English
    // right after the one call that needs German. EXPECT_TRUE does not leave the test on failure,
    // so the reset is reached either way.
    afx::SetResourceLanguage(afx::Language::German);
    Dlg::Server(form) = "pop.example.org";
    EXPECT_TRUE(form.UpdateData(FALSE));
    afx::SetResourceLanguage(afx::Language::English);
    EXPECT_EQ(Control(res::IDC_SERVER_NOTE).text,
              "Unverschl" RES_UUML "sselt: Das Passwort geht im Klartext durchs Netz.");

    SetUp();
    // Minutes of 0 lie below the lower bound of 1, which makes the reading fail.
    Type("pop.example.org", "someone", "pw", "0", afx::BST_UNCHECKED);
    Control(res::IDC_SERVER_NOTE).text = "before";
    EXPECT_FALSE(form.UpdateData(TRUE));
    EXPECT_EQ(Control(res::IDC_SERVER_NOTE).text, "before") << "a failed reading changes no note";
}

TEST_F(SettingsForm, RecordFillsTheFormInOrder) {
    Dlg::Server(form) = "pop.example.org";
    Dlg::User(form) = "someone";
    Dlg::Password(form) = "s3cret";
    Dlg::CheckMinutes(form) = -1; // as loaded from a stored 4294967295: shown, not tested
    Dlg::PlaySound(form) = 1;
    Dlg::ShowSenders(form) = 0;
    Dlg::OpenMailWith(form) = "mailer -inbox";
    EXPECT_TRUE(form.UpdateData(FALSE));
    // The numbers are the control ids as logged, so renumbering a control in the resources changes
    // this list. Both notes come after all the fields, and the last one is set even though its
    // text is empty.
    EXPECT_EQ(
        Only({"SetDlgItemText", "CheckDlgButton"}),
        (std::vector<std::string>{"SetDlgItemText(1003, pop.example.org)",
                                  "SetDlgItemText(1004, someone)", "SetDlgItemText(1005, s3cret)",
                                  "SetDlgItemText(1000, -1)", "CheckDlgButton(1008, 1)",
                                  "CheckDlgButton(1020, 0)", "SetDlgItemText(1011, mailer -inbox)",
                                  "SetDlgItemText(1009, Not encrypted: the password "
                                  "crosses the network in the clear.)",
                                  "SetDlgItemText(1010, )"}));
    // The -1 is outside 1 to 3600 yet raises no message, because the range is tested only when the
    // form is read.
    EXPECT_TRUE(fake::MessageBoxes().shown.empty());
}

TEST_F(SettingsForm, ValidFormIsTakenIntoTheRecord) {
    // The minutes may carry blanks, a tab and a plus sign around the digits and still give 12,
    // while blanks in the user name are kept. The password holds a two-byte UTF-8 letter; its
    // escape ends at the "s", which is no hex digit.
    Type("", "  user with blanks ", "p\xC3\xA4ss word", " \t+12 ", afx::BST_UNCHECKED);
    EXPECT_TRUE(form.UpdateData(TRUE));
    EXPECT_EQ(Dlg::Server(form), "") << "texts are taken whole, the empty one too";
    EXPECT_EQ(Dlg::User(form), "  user with blanks ");
    EXPECT_EQ(Dlg::Password(form), "p\xC3\xA4ss word");
    EXPECT_EQ(Dlg::CheckMinutes(form), 12);
    EXPECT_EQ(Dlg::PlaySound(form), 0);
    EXPECT_TRUE(fake::MessageBoxes().shown.empty());
}

TEST_F(SettingsForm, ExitWithAFailingMinutesFieldShowsOneMessageAndSavesNothing) {
    struct Case {
        std::string minutes;
        const char* message;
        int minutesAfter; // the number read when only the range failed; else the old value
    };
    // "0" and "00" parse and fail only the range, but a signed zero is no number at all.
    // 12345678901 does not fit an int and is held at 2147483647. After 31 zeros the 5 is the 32nd
    // character and no longer counts, so the result is 0.
    for (const Case& c :
         {Case{"", kNotANumber, 5}, Case{"12a", kNotANumber, 5}, Case{"-0", kNotANumber, 5},
          Case{"+000", kNotANumber, 5}, Case{"0", kOutOfRange, 0}, Case{"00", kOutOfRange, 0},
          Case{"3601", kOutOfRange, 3601}, Case{"12345678901", kOutOfRange, 2147483647},
          Case{std::string(31, '0') + "5", kOutOfRange, 0}}) {
        SCOPED_TRACE("minutes \"" + c.minutes + "\"");
        SetUp();
        // Both start values differ from what the form holds, so a member that was taken can be
        // told from one left alone.
        Dlg::CheckMinutes(form) = 5;
        Dlg::PlaySound(form) = 1;
        Type("pop.example.org", "someone", "s3cret", c.minutes, afx::BST_UNCHECKED);
        // Focus starts on another field, so finding it on the minutes afterwards shows that the
        // failure moved it.
        fake::Dialog().focus = res::IDC_PASSWORD;

        form.OnOK();

        // Must be an ASSERT: the lines below index the first message, which would not exist if
        // none was shown.
        ASSERT_EQ(fake::MessageBoxes().shown.size(), 1u);
        EXPECT_EQ(fake::MessageBoxes().shown[0].text, c.message);
        EXPECT_EQ(fake::MessageBoxes().shown[0].type, afx::MB_ICONEXCLAMATION);
        EXPECT_EQ(fake::Dialog().focus, res::IDC_MINUTES);
        EXPECT_EQ(Control(res::IDC_MINUTES).selStart, 0);
        // The whole text is selected, all 32 characters in the last case, including the 5 that was
        // not read.
        EXPECT_EQ(Control(res::IDC_MINUTES).selEnd, static_cast<int>(c.minutes.size()));
        EXPECT_EQ(Dlg::Server(form), "pop.example.org") << "the three texts are taken";
        EXPECT_EQ(Dlg::User(form), "someone");
        EXPECT_EQ(Dlg::Password(form), "s3cret");
        EXPECT_EQ(Dlg::CheckMinutes(form), c.minutesAfter);
        EXPECT_EQ(Dlg::PlaySound(form), 1) << "the check box comes after the failure";
        // Protect is in the list because the password must not even be encrypted for storing once
        // the reading has failed.
        EXPECT_TRUE(Only({"WriteProfileString", "WriteProfileInt", "WriteProfileBinary", "Protect"})
                        .empty())
            << "nothing is written";
        EXPECT_TRUE(fake::Dialog().ended.empty()) << "the window stays open";
        EXPECT_EQ(fake::Section("Halvenox\\Mobrik\\Account"), nullptr);
    }
}

TEST_F(SettingsForm, ExitWithAValidFormSavesTheSixValuesThenEnds) {
    for (const bool urlWriteFails : {false, true}) {
        SCOPED_TRACE(urlWriteFails ? "the first write fails" : "every write succeeds");
        SetUp();
        if (urlWriteFails)
            fake::App().failingWrites = {"Url"};
        // 3600 is the upper bound itself and must be accepted.
        Type("pop.example.org", "someone", "s3cret", "3600", afx::BST_CHECKED);
        Dlg::PlaySound(form) = 0;
        Control(res::IDC_OPEN_MAIL_WITH).text = "https://mail.example.org/";

        form.OnOK();

        EXPECT_TRUE(fake::MessageBoxes().shown.empty());
        // Each step: the call and the value it writes, in order.
        std::vector<std::string> steps;
        // Writes and the closing of the window share one log, which is what lets their order be
        // compared. A write that fails is logged as well, so both runs give the same steps.
        for (const fake::Event& event : fake::Events()) {
            if (event.Is("EndDialog"))
                steps.push_back(event.shown);
            else if (event.Is("WriteProfileString") || event.Is("WriteProfileBinary") ||
                     event.Is("WriteProfileInt"))
                steps.push_back(event.call + " " + event.texts.at(0) + " " + event.texts.at(1));
        }
        // Seven writes and one EndDialog; the ASSERT guards the indexing below.
        ASSERT_EQ(steps.size(), 8u);
        EXPECT_EQ(steps[0], "WriteProfileString Account Url");
        EXPECT_EQ(steps[1], "WriteProfileString Account Username");
        EXPECT_EQ(steps[2], "WriteProfileBinary Account Password");
        EXPECT_EQ(steps[3], "WriteProfileInt Account CheckTime");
        EXPECT_EQ(steps[4], "WriteProfileInt Account PlaySound");
        EXPECT_EQ(steps[5], "WriteProfileInt Account ShowSenders");
        EXPECT_EQ(steps[6], "WriteProfileString Account OpenMailWith");
        EXPECT_EQ(steps[7], "EndDialog(1)");
        const auto* stored = fake::Section("Halvenox\\Mobrik\\Account");
        ASSERT_NE(stored, nullptr);
        // Only the failed value is missing. The later ones are still stored, and the window ends
        // with 1 without a message.
        EXPECT_EQ(stored->count("Url"), urlWriteFails ? 0u : 1u);
        // 3600 is 0x0E10, stored as four bytes with the lowest first: 10 0E 00 00.
        EXPECT_EQ(stored->at("CheckTime").data, (std::vector<afx::BYTE>{0x10, 0x0E, 0, 0}));
        EXPECT_EQ(stored->at("PlaySound").data, (std::vector<afx::BYTE>{1, 0, 0, 0}));
        // A stored string includes its terminating zero, so the 25 characters make 26 bytes. The
        // zero is added as a char because one inside the literal would be dropped in the
        // conversion to std::string.
        const std::string openMailWith = std::string("https://mail.example.org/") + '\0';
        EXPECT_EQ(stored->at("OpenMailWith").data,
                  std::vector<afx::BYTE>(openMailWith.begin(), openMailWith.end()));
    }
}

} // namespace
