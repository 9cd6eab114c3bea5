// CMailCheckDlg's LoadSettings and SaveSettings on the recording fakes: the
// window's five members to and from the store, through the application object.
#include "app/MailCheckDlg.h"
#include "settings/Defaults.h"
#include "settings/SettingsStore.h"
#include "tests/app/MailCheckDlgTestAccess.h"
#include "tests/fakes/EventLog.h"
#include "tests/fakes/FakeApp.h"
#include "tests/fakes/FakeProtect.h"
#include "tests/settings_store/Support.h"

#include <gtest/gtest.h>

#include <optional>

using namespace afx;
using app::CMailCheckDlg;

namespace {

using Dlg = app::MailCheckDlgTestAccess;

using afx::ProfileValue;
using Type = ProfileValue::Type;

// Checks how the dialog's settings members travel to and from the fake profile store, reaching its
// private side through a test access class. SetUp resets the fakes and creates the application
// object before any dialog exists. The tests then plant raw values under the Account key, load
// them into the members, change some and save, and compare the logged writes with what a second
// load brings back.
constexpr const char* kAccount = "Halvenox\\Mobrik\\Account";

class WindowStore : public testing::Test {
protected:
    void SetUp() override {
        fake::ResetAll();
        m_app.emplace();
        m_app->SetRegistryKey("Halvenox");
        // The dialog's LoadSettings and SaveSettings are given no application, so the tests depend
        // on this object being the one that AfxGetApp returns.
        ASSERT_EQ(afx::AfxGetApp(), &*m_app);
    }
    std::optional<afx::CWinApp> m_app;
};

TEST_F(WindowStore, AnEmptyStoreLoadsTheConstructorsDefaults) {
    CMailCheckDlg dlg;
    // Two members are moved off their defaults first; otherwise the checks would also pass if
    // LoadSettings did nothing at all.
    Dlg::Server(dlg) = "changed";
    Dlg::CheckMinutes(dlg) = 77;
    Dlg::LoadSettings(dlg);
    EXPECT_EQ(Dlg::Server(dlg), settings::kDefaultServer);
    EXPECT_EQ(Dlg::User(dlg), settings::kDefaultUser);
    EXPECT_EQ(Dlg::Password(dlg), "");
    EXPECT_EQ(Dlg::CheckMinutes(dlg), settings::kDefaultCheckMinutes);
    EXPECT_EQ(Dlg::PlaySound(dlg), 1);
    ASSERT_NE(fake::Section(kAccount), nullptr);
    EXPECT_TRUE(fake::Section(kAccount)->empty());
}

TEST_F(WindowStore, StoredValuesReachTheMembersAndGoBackInOrder) {
    std::string legacy = store_test::LegacyForm("OLD PASS");
    legacy += '\0';
    // The zero is appended to a std::string because Bytes takes a string_view, which would end
    // before the terminator of a plain literal.
    fake::Store(kAccount, "Url", {Type::Text, store_test::Bytes(std::string("") + '\0')});
    fake::Store(kAccount, "Username", {Type::Text, store_test::Bytes(std::string("jdoe") + '\0')});
    fake::Store(kAccount, "Password", {Type::Text, store_test::Bytes(legacy)});
    fake::Store(kAccount, "CheckTime", {Type::Number, {0xFF, 0xFF, 0xFF, 0xFF}});
    fake::Store(kAccount, "PlaySound", {Type::Number, {7, 0, 0, 0}});

    CMailCheckDlg dlg;
    Dlg::LoadSettings(dlg);
    EXPECT_EQ(Dlg::Server(dlg), "") << "present and empty";
    EXPECT_EQ(Dlg::User(dlg), "jdoe");
    EXPECT_EQ(Dlg::Password(dlg), "OLD PASS");
    EXPECT_EQ(Dlg::CheckMinutes(dlg), -1);
    EXPECT_EQ(Dlg::PlaySound(dlg), 1);
    EXPECT_EQ(Dlg::ShowSenders(dlg), 1) << "a store of an earlier version lacks it: on";
    EXPECT_EQ(Dlg::OpenMailWith(dlg), "") << "a store of an earlier version: the desktop's default";

    Dlg::CheckMinutes(dlg) = 12;
    Dlg::ShowSenders(dlg) = 0;
    Dlg::OpenMailWith(dlg) = "mailer --inbox";
    // Leaves only the save's own calls in the log, so that the count of seven and the positions
    // below hold: the six values of the record come first, OpenMailWith last.
    fake::Events().clear();
    Dlg::SaveSettings(dlg);
    const auto writes =
        fake::Shown({"WriteProfileString", "WriteProfileInt", "WriteProfileBinary"});
    ASSERT_EQ(writes.size(), 7u);
    EXPECT_EQ(writes[0], R"(WriteProfileString(Account, Url, ""))");
    EXPECT_EQ(writes[1], R"(WriteProfileString(Account, Username, "jdoe"))");
    // Only the start of the line is compared, since the block's size is up to the protection.
    EXPECT_TRUE(writes[2].starts_with("WriteProfileBinary(Account, Password, ")) << writes[2];
    EXPECT_EQ(writes[3], "WriteProfileInt(Account, CheckTime, 12)");
    EXPECT_EQ(writes[4], "WriteProfileInt(Account, PlaySound, 1)");
    EXPECT_EQ(writes[5], "WriteProfileInt(Account, ShowSenders, 0)");
    EXPECT_EQ(writes[6], R"(WriteProfileString(Account, OpenMailWith, "mailer --inbox"))");
    // Emptied before loading, so the command found afterwards must have come from the store and
    // not from the member's old value.
    Dlg::OpenMailWith(dlg).Empty();
    Dlg::LoadSettings(dlg);
    EXPECT_EQ(Dlg::OpenMailWith(dlg), "mailer --inbox");
    // The password went in as shifted Text; saving from the window has turned it into a protected
    // block as well.
    EXPECT_EQ(fake::Section(kAccount)->at("Password").type, Type::Binary);
}

} // namespace
