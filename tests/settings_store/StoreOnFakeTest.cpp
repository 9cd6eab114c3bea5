// LoadSettings' and SaveSettings' steps and failure table, on the recording fakes
// of the store and of data protection.
#include "settings/Defaults.h"
#include "settings/SettingsStore.h"
#include "settings/SignInStore.h"
#include "tests/fakes/EventLog.h"
#include "tests/fakes/FakeApp.h"
#include "tests/fakes/FakeMessageBox.h"
#include "tests/fakes/FakeProtect.h"
#include "tests/settings_store/RecordSupport.h"
#include "tests/settings_store/Support.h"

#include <gtest/gtest.h>

#include <optional>

using namespace afx;

namespace {

using afx::BYTE;
using afx::ProfileValue;
using settings::Record;
using store_test::Bytes;
using store_test::ExpectDefaults;
using Type = ProfileValue::Type;

// Runs the record, sign-in and client id functions of the settings namespace against a fake
// profile store whose failures can be switched on, and compares the stored bytes as well as the
// log of calls. The fixture resets the fakes and builds a keyed application object; a test then
// plants values with Put, runs the code under test and looks at the outcome through Load, Stored
// and Writes. Store content, failure switches and the event log are shared state of the fakes, so
// loops over stored cases reset the application fake on each pass. The last test needs no store
// and calls afx::AppNameFromPath directly.
constexpr const char* kAccount = "Halvenox\\Mobrik\\Account";

// Stores the terminating zero as part of the data, so the size is one more than the text: "12"
// becomes three bytes, and "" becomes one byte rather than none.
ProfileValue Text(std::string_view text) {
    ProfileValue value{Type::Text, Bytes(text)};
    value.data.push_back(0);
    return value;
}

// Lays the number out lowest byte first, whatever the host's byte order: 12 becomes 0C 00 00 00,
// and 0x00434241 becomes 41 42 43 00, which read as text is "ABC".
ProfileValue Number(std::uint32_t number) {
    return {Type::Number,
            {static_cast<BYTE>(number), static_cast<BYTE>(number >> 8),
             static_cast<BYTE>(number >> 16), static_cast<BYTE>(number >> 24)}};
}

ProfileValue Binary(std::vector<BYTE> bytes) {
    return {Type::Binary, std::move(bytes)};
}

// Makes a password block as if the given user had saved it, by switching the fake's current user
// around the Protect call and putting the old one back. The entry name goes into the call too, so
// a block made for one entry can be tried under another. The result is dereferenced unchecked:
// call this only while the fake's protection works, before protectFails is set.
ProfileValue ProtectedAs(const std::string& user, std::string_view password,
                         const char* entry = settings::kPasswordEntry) {
    const std::string current = fake::Protection().user;
    fake::Protection().user = user;
    const auto block = afx::Protect(Bytes(password), entry);
    fake::Protection().user = current;
    return Binary(*block);
}

// Holds the application in an optional so that its construction can wait until SetUp has reset the
// fakes. The helpers dereference it unchecked and rely on SetUp having filled it.
class StoreOnFake : public testing::Test {
protected:
    void SetUp() override {
        fake::ResetAll();
        m_app.emplace(); // after the reset: named after the fake's program file
        m_app->SetRegistryKey("Halvenox");
    }

    Record Load() { return settings::LoadRecord(&*m_app); }
    void Save(const Record& record) { settings::SaveRecord(&*m_app, record); }
    void Put(const std::string& entry, ProfileValue value) {
        fake::Store(kAccount, entry, std::move(value));
    }
    // Gives nullptr both when the Account key does not exist and when it lacks the entry.
    // Otherwise the pointer leads into the fake's own data, not to a copy, so look at it before
    // the store is reset.
    const ProfileValue* Stored(const std::string& entry) {
        const auto* values = fake::Section(kAccount);
        if (!values || !values->count(entry))
            return nullptr;
        return &values->at(entry);
    }
    // Filters the event log down to the three write calls, so the reads of a load do not disturb
    // the comparison. The log reaches back to the last clear, not to the last Save.
    std::vector<std::string> Writes() {
        return fake::Shown({"WriteProfileString", "WriteProfileInt", "WriteProfileBinary"});
    }

    std::optional<afx::CWinApp> m_app;
};

// A key that exists but is empty differs here from no key at all: Section must be non-null and
// hold nothing. The defaults are therefore handed to the caller without being written back.
TEST_F(StoreOnFake, FirstStartShowsTheDefaultsAndLeavesAnEmptyAccountKey) {
    ExpectDefaults(Load());
    const auto* account = fake::Section(kAccount);
    ASSERT_NE(account, nullptr) << "reading creates the key path down to Account";
    EXPECT_TRUE(account->empty());
    EXPECT_TRUE(Writes().empty());
    EXPECT_TRUE(fake::MessageBoxes().shown.empty());
}

// With the store closed, loading falls back to the defaults and saving still attempts each of its
// six writes, every one logged as failed. The record names five values; the sixth, ShowSenders,
// keeps its member default and is expected as 1.
TEST_F(StoreOnFake, AStoreThatCannotBeOpenedGivesDefaultsAndFailsEveryWrite) {
    fake::App().storeFails = true;
    ExpectDefaults(Load());
    Save({"mail.example.net", "jdoe", "pw", 12, 0});
    // The size comes from protecting the same text for the same entry again, so the expected log
    // line does not depend on how the fake lays out its blocks.
    const std::string blockSize =
        std::to_string(afx::Protect(Bytes("pw"), settings::kPasswordEntry)->size());
    EXPECT_EQ(Writes(), (std::vector<std::string>{
                            R"(WriteProfileString(Account, Url, "mail.example.net") failed)",
                            R"(WriteProfileString(Account, Username, "jdoe") failed)",
                            "WriteProfileBinary(Account, Password, " + blockSize + " bytes) failed",
                            "WriteProfileInt(Account, CheckTime, 12) failed",
                            "WriteProfileInt(Account, PlaySound, 0) failed",
                            "WriteProfileInt(Account, ShowSenders, 1) failed",
                        }));
    EXPECT_TRUE(fake::App().keys.empty());
}

// The stored type plays no part in reading a text: the bytes up to the first zero, or up to the
// end if there is none, are the result. A present but empty text stays empty and is not replaced
// by the default; that happens only for a missing entry.
TEST_F(StoreOnFake, TextsAreTheirDataUpToTheFirstZeroWhateverTheType) {
    const std::string longText(5000, 'x');
    // An empty optional means that the entry is not stored at all. The "(default)" beside it is a
    // label that is never compared, since the fallback depends on which of the two entries is
    // being tried.
    struct Case {
        const char* what;
        std::optional<ProfileValue> stored;
        std::string expected;
    } cases[] = {
        {"missing", std::nullopt, "(default)"},
        {"present and empty", Text(""), ""},
        {"a text", Text("mail.example.org"), "mail.example.org"},
        {"longer than its box", Text(longText), longText},
        {"a number", Number(0x00434241), "ABC"},
        {"binary with a zero inside", Binary({'x', 'y', 0, 'z'}), "xy"},
        {"binary without a zero", Binary({'x', 'y'}), "xy"},
        {"another type", ProfileValue{Type::Other, {'o', 0}}, "o"},
    };
    for (const auto& c : cases) {
        for (const char* entry : {settings::kServerEntry, settings::kUserEntry}) {
            SCOPED_TRACE(std::string(entry) + ": " + c.what);
            fake::ResetApp();
            if (c.stored)
                Put(entry, *c.stored);
            const Record record = Load();
            // The comparison is of pointers, not of text, which works because the loop takes its
            // values from these same constants. Both branches are members of the local record, so
            // the reference binds without a copy and stays valid for the rest of the pass.
            const CString& loaded =
                entry == settings::kServerEntry ? record.strServer : record.strUser;
            const char* fallback =
                entry == settings::kServerEntry ? settings::kDefaultServer : settings::kDefaultUser;
            EXPECT_EQ(loaded, c.stored ? c.expected.c_str() : fallback);
        }
    }
}

// The size of the data decides, not its type: four bytes are read as a number, any other size in
// the table gives the defaults 5 and 1. Eight zero bytes thus load as 5, not 0. Values are not
// clamped on loading, so 3601 stays 3601 and 4294967295 turns into -1 as a signed int.
TEST_F(StoreOnFake, NumbersNeedExactlyFourBytesOfData) {
    struct Case {
        const char* what;
        std::optional<ProfileValue> stored;
        int checkMinutes;
        int playSound;
    } cases[] = {
        {"missing", std::nullopt, 5, 1},
        {"zero", Number(0), 0, 0},
        {"inside the range", Number(12), 12, 1},
        {"above the range", Number(3601), 3601, 1},
        {"all bits set", Number(4294967295u), -1, 1},
        {"PlaySound 7", Number(7), 7, 1},
        {"four bytes of another type", Binary({7, 0, 0, 0}), 7, 1},
        {"two bytes", Binary({7, 0}), 5, 1},
        {"eight bytes", Binary({0, 0, 0, 0, 0, 0, 0, 0}), 5, 1},
        {"a text of three bytes", Text("12"), 5, 1},
        {"no data", Binary({}), 5, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fake::ResetApp();
        // Both entries get the same value so that one pass shows how they differ: 12 stays 12 as
        // minutes, while PlaySound reduces anything other than zero to 1.
        if (c.stored) {
            Put(settings::kCheckMinutesEntry, *c.stored);
            Put(settings::kPlaySoundEntry, *c.stored);
        }
        const Record record = Load();
        EXPECT_EQ(record.nCheckMinutes, c.checkMinutes);
        EXPECT_EQ(record.bPlaySound, c.playSound);
    }
}

// The reduction to 0 or 1 happens on loading, so a plain load and save rewrites a stored 7 as 1.
// Comparing type and data makes sure that the entry is again a four-byte number.
TEST_F(StoreOnFake, PlaySoundSevenLoadsAsOneAndIsSavedAsOne) {
    Put(settings::kPlaySoundEntry, Number(7));
    Save(Load());
    ASSERT_NE(Stored(settings::kPlaySoundEntry), nullptr);
    EXPECT_EQ(Stored(settings::kPlaySoundEntry)->type, Type::Number);
    EXPECT_EQ(Stored(settings::kPlaySoundEntry)->data, Number(1).data);
}

// A password is accepted as a protected Binary block or as shifted Text, and here, unlike for the
// other texts, the type matters: the same readable bytes under another type give an empty
// password. The blocks for alice are expected to open because she is the fake's current user;
// bob's block is whole but not hers.
TEST_F(StoreOnFake, ThePasswordOpensOnlyFromItsTwoStoredForms) {
    std::vector<BYTE> damaged = ProtectedAs("alice", "s3cret").data;
    damaged[3] ^= 0x01;                        // inside the header: no longer this user's block
    const std::string wrapping = "\xF0\xFF z"; // shifting these up wraps past 255
    // Two shifted passwords with a zero between them; Text adds the final zero. Loading has to
    // stop at the first one and give "abc", without running on into "def".
    std::string legacyWithTail = store_test::LegacyForm("abc");
    legacyWithTail += '\0';
    legacyWithTail += store_test::LegacyForm("def");
    struct Case {
        const char* what;
        std::optional<ProfileValue> stored;
        std::string expected;
    } cases[] = {
        {"missing", std::nullopt, ""},
        {"binary without data", Binary({}), ""},
        {"protected for this user", ProtectedAs("alice", "s3cret"), "s3cret"},
        {"protected for another user", ProtectedAs("bob", "s3cret"), ""},
        {"damaged", Binary(damaged), ""},
        {"a number", Number(5), ""},
        {"another type", ProfileValue{Type::Other, Bytes("s3cret")}, ""},
        {"legacy shifted text", Text(store_test::LegacyForm("p\xE4ss w\xF6rd")), "p\xE4ss w\xF6rd"},
        {"legacy text wrapping past 255", Text(store_test::LegacyForm(wrapping)), wrapping},
        {"legacy text up to its first zero", Text(legacyWithTail), "abc"},
    };
    // The blocks in the table were made before this loop, and the reset on each pass clears the
    // store so that no password from the case before can stand in for a missing one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fake::ResetApp();
        if (c.stored)
            Put(settings::kPasswordEntry, *c.stored);
        EXPECT_EQ(Load().strPassword, c.expected.c_str());
    }
    EXPECT_TRUE(fake::MessageBoxes().shown.empty()) << "no path of loading shows a message";
}

// The stored block is a good one, so the empty password can come only from the failing call. The
// failure stays silent: the caller gets an ordinary record and no message box appears.
TEST_F(StoreOnFake, AFailingUnprotectGivesTheEmptyPassword) {
    Put(settings::kPasswordEntry, ProtectedAs("alice", "s3cret"));
    fake::Protection().unprotectFails = true;
    EXPECT_EQ(Load().strPassword, "");
    EXPECT_TRUE(fake::MessageBoxes().shown.empty());
}

// Loading accepts the shifted text, and saving has a single form to write, so one load and save
// moves the password to a protected block. Unprotecting the stored bytes directly proves that the
// block holds the plain password and not its shifted form.
TEST_F(StoreOnFake, ALegacyPasswordIsProtectedBinaryAfterTheNextSave) {
    Put(settings::kPasswordEntry, Text(store_test::LegacyForm("old pass")));
    const Record record = Load();
    ASSERT_EQ(record.strPassword, "old pass");
    Save(record);
    const ProfileValue* stored = Stored(settings::kPasswordEntry);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->type, Type::Binary);
    EXPECT_EQ(afx::Unprotect(stored->data, settings::kPasswordEntry), Bytes("old pass"));
    EXPECT_EQ(Load().strPassword, "old pass");
}

// The earlier block must really be replaced, otherwise clearing the password would leave the old
// one in the store. An empty password is marked by a Binary value with no bytes, which is
// different from a missing entry.
TEST_F(StoreOnFake, AnEmptyPasswordIsBinaryWithoutDataAndNeedsNoProtection) {
    Put(settings::kPasswordEntry, ProtectedAs("alice", "before"));
    Save({"s", "u", "", 5, 1});
    const ProfileValue* stored = Stored(settings::kPasswordEntry);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->type, Type::Binary);
    EXPECT_TRUE(stored->data.empty());
    // The setup and the save have filled the log, so it is emptied here; the two checks below then
    // speak of the load alone, which must recognise the empty value without calling the
    // protection.
    fake::Events().clear();
    EXPECT_EQ(Load().strPassword, "");
    EXPECT_FALSE(fake::Happened("Protect"));
    EXPECT_FALSE(fake::Happened("Unprotect"));
}

// Each value differs from its default, 12 instead of 5 and 0 instead of 1 for both flags, so a
// load that quietly fell back to defaults could not pass. The log is compared as a whole, which
// fixes the order of the six writes and rules out extra ones.
TEST_F(StoreOnFake, SavingWritesTheFiveValuesInOrderAndLoadsBack) {
    const Record record{"mail.example.net", "jdoe", "Tr0ub4dor&3", 12, 0, 0};
    Save(record);
    const std::string blockSize =
        std::to_string(afx::Protect(Bytes("Tr0ub4dor&3"), settings::kPasswordEntry)->size());
    EXPECT_EQ(Writes(), (std::vector<std::string>{
                            R"(WriteProfileString(Account, Url, "mail.example.net"))",
                            R"(WriteProfileString(Account, Username, "jdoe"))",
                            "WriteProfileBinary(Account, Password, " + blockSize + " bytes)",
                            "WriteProfileInt(Account, CheckTime, 12)",
                            "WriteProfileInt(Account, PlaySound, 0)",
                            "WriteProfileInt(Account, ShowSenders, 0)",
                        }));
    store_test::ExpectSameRecord(Load(), record);
}

// Fails one entry after the other and expects the other five to be stored regardless. The array
// lists the entries in the order in which they are written, because position i in it is compared
// with write i in the log.
TEST_F(StoreOnFake, AFailingWriteDoesNotStopTheOthers) {
    const char* entries[] = {settings::kServerEntry,    settings::kUserEntry,
                             settings::kPasswordEntry,  settings::kCheckMinutesEntry,
                             settings::kPlaySoundEntry, settings::kShowSendersEntry};
    for (const char* failing : entries) {
        SCOPED_TRACE(failing);
        fake::ResetApp();
        fake::Events().clear();
        fake::App().failingWrites = {failing};
        Save({"mail.example.net", "jdoe", "pw", -7, 1});
        const auto writes = Writes();
        ASSERT_EQ(writes.size(), 6u) << "every write is tried";
        for (std::size_t i = 0; i < writes.size(); ++i) {
            // The entry name is searched with the separators around it, as in ", CheckTime,", so
            // that it matches the argument itself and not a piece of some other text in the line.
            const bool isFailing =
                writes[i].find(std::string(", ") + failing + ",") != std::string::npos;
            EXPECT_EQ(writes[i].ends_with(" failed"), isFailing) << writes[i];
            EXPECT_NE(writes[i].find(std::string(", ") + entries[i] + ","), std::string::npos)
                << "in order: " << writes[i];
        }
        for (const char* entry : entries)
            EXPECT_EQ(Stored(entry) != nullptr, entry != failing) << entry;
    }
}

// When the new password cannot be protected, its write is left out altogether: the old value keeps
// its type and bytes, be it shifted text or a block, and nothing unprotected takes its place. The
// other five values are saved as usual.
TEST_F(StoreOnFake, FailingProtectionLeavesThePasswordUntouched) {
    // Both earlier values are built before the loop because protectFails stays set from the first
    // pass on, and ProtectedAs could not make its block then.
    const ProfileValue before[] = {Text(store_test::LegacyForm("legacy")),
                                   ProtectedAs("alice", "earlier")};
    for (const ProfileValue& previous : before) {
        fake::ResetApp();
        fake::Events().clear();
        Put(settings::kPasswordEntry, previous);
        fake::Protection().protectFails = true;
        Save({"mail.example.net", "jdoe", "new password", 12, 0});
        ASSERT_NE(Stored(settings::kPasswordEntry), nullptr);
        EXPECT_EQ(Stored(settings::kPasswordEntry)->type, previous.type);
        EXPECT_EQ(Stored(settings::kPasswordEntry)->data, previous.data);
        EXPECT_FALSE(fake::Happened("WriteProfileBinary"));
        EXPECT_EQ(Writes().size(), 5u) << "the other five values are written";
    }
}

// Searches every value under Account, not just the password's, for the plain, UTF-16, shifted and
// hex list forms. This also catches a password that ends up in the wrong entry.
TEST_F(StoreOnFake, ThePasswordsBytesNeverReachTheStore) {
    const std::string password = "Tr0ub4dor&3";
    Save({"mail.example.net", "jdoe", password.c_str(), 12, 0});
    for (const auto& [name, value] : *fake::Section(kAccount)) {
        const std::string data(value.data.begin(), value.data.end());
        for (const std::string& form : store_test::PasswordForms(password))
            EXPECT_FALSE(store_test::Contains(data, form)) << name;
    }
}

// The application's name is part of the key path, so each program name has its own settings. The
// path has to be changed before the second object is constructed, as the name is taken then; m_app
// keeps its earlier name and still finds its own server.
TEST_F(StoreOnFake, AProgramFileUnderAnotherNameUsesAnotherKey) {
    Save({"mail.example.net", "jdoe", "", 12, 0});
    fake::App().programPath = "/opt/tools/MailWatch.exe";
    afx::CWinApp renamed;
    renamed.SetRegistryKey("Halvenox");
    EXPECT_STREQ(renamed.m_pszAppName, "MailWatch");
    ExpectDefaults(settings::LoadRecord(&renamed));
    EXPECT_NE(fake::Section("Halvenox\\MailWatch\\Account"), nullptr);
    EXPECT_EQ(settings::LoadRecord(&*m_app).strServer, "mail.example.net");
}

// An application without a registry key and a null application are both valid arguments: loading
// gives the defaults and saving does nothing. The empty key list shows that not even a key path is
// left behind.
TEST_F(StoreOnFake, WithoutARegistryKeyOrApplicationNothingIsStored) {
    afx::CWinApp unkeyed("Mobrik");
    ExpectDefaults(settings::LoadRecord(&unkeyed));
    settings::SaveRecord(&unkeyed, {"a", "b", "", 1, 1});
    ExpectDefaults(settings::LoadRecord(nullptr));
    settings::SaveRecord(nullptr, {"a", "b", "", 1, 1});
    EXPECT_TRUE(fake::App().keys.empty());
}

// A refresh token of the kind providers hand out: long, with the characters of URLs.
const std::string kRefreshToken = "M.C107_BAY.0.U.-CqQ!rT*z2" + std::string(600, 'R') + "$";

// Follows a sign-in through save, load and forget. The token must not show in any stored value or
// in the logged writes, and it must not turn up as the password, although both live under the same
// Account key.
TEST_F(StoreOnFake, ASignInIsStoredWithItsTokenProtectedAndLoadsBack) {
    const settings::StoredSignIn signIn{"Microsoft", "jo@outlook.com", kRefreshToken.c_str()};
    ASSERT_TRUE(settings::SaveSignIn(&*m_app, signIn));
    ASSERT_NE(Stored(settings::kSignInTokenEntry), nullptr);
    EXPECT_EQ(Stored(settings::kSignInTokenEntry)->type, Type::Binary);
    for (const auto& [name, value] : *fake::Section(kAccount)) {
        const std::string data(value.data.begin(), value.data.end());
        for (const std::string& form : store_test::PasswordForms(kRefreshToken))
            EXPECT_FALSE(store_test::Contains(data, form)) << name;
    }
    // The first twelve characters are enough to recognise the token, and they would also give away
    // a log line that showed just its beginning.
    for (const std::string& write : Writes())
        EXPECT_FALSE(store_test::Contains(write, kRefreshToken.substr(0, 12))) << write;

    const auto loaded = settings::LoadSignIn(&*m_app);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->strProvider, "Microsoft");
    EXPECT_EQ(loaded->strAccount, "jo@outlook.com");
    EXPECT_EQ(loaded->strRefreshToken, kRefreshToken.c_str());
    EXPECT_EQ(Load().strPassword, "") << "the sign-in is not the password";

    settings::ForgetSignIn(&*m_app);
    EXPECT_FALSE(settings::LoadSignIn(&*m_app)) << "signed out";
}

// A sign-in needs all of its three parts: a provider, an account that is not empty, and a token in
// a protected block that opens to something. The token has no shifted or plain form to fall back
// on, so Text is refused. A block is also tied to its entry: one made for the password does not
// open as a token, even for the same user.
TEST_F(StoreOnFake, ADamagedOrMissingSignInEntryIsNoSignIn) {
    std::vector<BYTE> damaged = ProtectedAs("alice", "tok", settings::kSignInTokenEntry).data;
    damaged[3] ^= 0x01;
    struct Case {
        const char* what;
        std::optional<ProfileValue> provider, account, token;
        bool loads;
    } cases[] = {
        {"a store of an earlier version", std::nullopt, std::nullopt, std::nullopt, false},
        {"all three", Text("Google"), Text("jo@gmail.com"),
         ProtectedAs("alice", "tok", settings::kSignInTokenEntry), true},
        {"no provider", std::nullopt, Text("jo@gmail.com"),
         ProtectedAs("alice", "tok", settings::kSignInTokenEntry), false},
        {"an empty account", Text("Google"), Text(""),
         ProtectedAs("alice", "tok", settings::kSignInTokenEntry), false},
        {"no token", Text("Google"), Text("jo@gmail.com"), std::nullopt, false},
        {"signed out: a token without data", Text("Google"), Text("jo@gmail.com"), Binary({}),
         false},
        {"a token in the clear", Text("Google"), Text("jo@gmail.com"), Text("tok"), false},
        {"a damaged block", Text("Google"), Text("jo@gmail.com"), Binary(damaged), false},
        {"another user's block", Text("Google"), Text("jo@gmail.com"),
         ProtectedAs("bob", "tok", settings::kSignInTokenEntry), false},
        {"the password's block in its place", Text("Google"), Text("jo@gmail.com"),
         ProtectedAs("alice", "tok"), false},
        {"a block of nothing", Text("Google"), Text("jo@gmail.com"),
         ProtectedAs("alice", "", settings::kSignInTokenEntry), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fake::ResetApp();
        if (c.provider)
            Put(settings::kSignInProviderEntry, *c.provider);
        if (c.account)
            Put(settings::kSignInAccountEntry, *c.account);
        if (c.token)
            Put(settings::kSignInTokenEntry, *c.token);
        // Starts as TRUE so that the check below proves that LoadSignIn sets it to FALSE itself.
        // None of these cases is one to wait for; the sign-in is either there or not.
        BOOL pending = TRUE;
        const auto loaded = settings::LoadSignIn(&*m_app, FALSE, &pending);
        EXPECT_EQ(loaded.has_value(), c.loads);
        if (loaded) {
            EXPECT_EQ(loaded->strRefreshToken, "tok");
        }
        EXPECT_FALSE(pending);
        EXPECT_EQ(Load().strServer, settings::kDefaultServer) << "the record loads all the same";
    }
    EXPECT_TRUE(fake::MessageBoxes().shown.empty());
}

// Separates a token that cannot be opened for now from one that is not there: both give no
// sign-in, but only the first sets pending. Once the fake lets go, the same stored entry loads
// without being saved again, and pending goes back to FALSE.
TEST_F(StoreOnFake, ASignInThatTheLockedKeyringHoldsBackIsPending) {
    ASSERT_TRUE(settings::SaveSignIn(&*m_app, {"Google", "jo@gmail.com", "tok"}));
    fake::Protection().unprotectFailsForNow = true;
    BOOL pending = FALSE;
    EXPECT_FALSE(settings::LoadSignIn(&*m_app, FALSE, &pending));
    EXPECT_TRUE(pending);
    fake::Protection().unprotectFailsForNow = false;
    EXPECT_TRUE(settings::LoadSignIn(&*m_app, FALSE, &pending));
    EXPECT_FALSE(pending);
}

// Not one of the three entries may be written when protection fails, for a new provider and
// account beside the old token would make a mixed sign-in. Here the old one must load complete.
TEST_F(StoreOnFake, ASignInThatCannotBeProtectedIsNotWrittenAndTheStoredOneStays) {
    ASSERT_TRUE(settings::SaveSignIn(&*m_app, {"Google", "jo@gmail.com", "old"}));
    fake::Events().clear();
    fake::Protection().protectFails = true;
    EXPECT_FALSE(settings::SaveSignIn(&*m_app, {"Microsoft", "al@outlook.com", "new"}));
    EXPECT_TRUE(Writes().empty());
    fake::Protection().protectFails = false;
    const auto loaded = settings::LoadSignIn(&*m_app);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->strAccount, "jo@gmail.com");
    EXPECT_EQ(loaded->strRefreshToken, "old");

    // Protection works again by now, so this save gets as far as the token's write, and the FALSE
    // comes from the store.
    fake::App().failingWrites = {settings::kSignInTokenEntry};
    EXPECT_FALSE(settings::SaveSignIn(&*m_app, {"Google", "jo@gmail.com", "newer"}))
        << "a failing write is told";
}

// A value with an ampersand, a line break or a blank is dropped whole and read as none; it is not
// trimmed to its good part, so "my id" does not become "my".
TEST_F(StoreOnFake, AClientIdOfTheUsersOwnIsTakenOnlyWhenItIsAnId) {
    const char* option = "MOBRIK_GOOGLE_CLIENT_ID";
    struct Case {
        const char* what;
        std::optional<ProfileValue> stored;
        const char* loaded;
    } cases[] = {
        {"none", std::nullopt, ""},
        {"an id", Text("1234-abc.apps.googleusercontent.com"),
         "1234-abc.apps.googleusercontent.com"},
        {"a GUID", Text("9e5f94bc-e8a4-4e73-b8be-63364c29d753"),
         "9e5f94bc-e8a4-4e73-b8be-63364c29d753"},
        {"with a parameter after it", Text("id&client_secret=x"), ""},
        {"with a line break", Text("id\r\nX: y"), ""},
        {"with a blank", Text("my id"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fake::ResetApp();
        if (c.stored)
            Put(option, *c.stored);
        EXPECT_EQ(settings::LoadClientIdOverride(&*m_app, option), c.loaded);
    }
    // The entry still holds "my id" from the last case, so this also shows a refused value being
    // overwritten. The other option stays empty because each one is stored under its own name.
    settings::SaveClientIdOverride(&*m_app, option, "own-id");
    EXPECT_EQ(settings::LoadClientIdOverride(&*m_app, option), "own-id");
    EXPECT_EQ(settings::LoadClientIdOverride(&*m_app, "MOBRIK_MICROSOFT_CLIENT_ID"), "");
}

// Only the last extension goes, so "mobrik.tar.gz" gives "mobrik.tar", and a dot that begins the
// file name starts no extension, so ".mobrik" stays whole. On Windows both slashes and the drive's
// colon end the folder part; elsewhere a backslash or colon belongs to the name.
TEST(AppName, IsTheProgramFilesNameWithoutFolderAndExtension) {
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {
        {"Mobrik.exe", "Mobrik"},
        {"/usr/bin/mobrik", "mobrik"},
        {"/home/jo/.local/bin/mobrik", "mobrik"}, // a dot in a folder is no extension
        {"/opt/mobrik-1.0/bin/mobrik.bin", "mobrik"},
        {"/opt/bin/mobrik.tar.gz", "mobrik.tar"},
        {"/home/jo/.mobrik", ".mobrik"},
        {"", ""},
#ifdef _WIN32
        {"C:\\Program Files\\Mobrik\\Mobrik.EXE", "Mobrik"},
        {"D:Mobrik.exe", "Mobrik"},
        {"\\\\server\\share\\Mail.Check.exe", "Mail.Check"},
        {"C:\\a.dir/sub\\Mobrik", "Mobrik"},
#else
        {"/opt/odd\\name:x", "odd\\name:x"}, // only '/' separates on Linux
#endif
    };
    for (const auto& c : cases)
        EXPECT_STREQ(afx::AppNameFromPath(c.path).GetString(), c.name) << c.path;
}

} // namespace
