// LoadSettings' and SaveSettings' record functions on the real per-user store:
// the registry under Wine, the INI file with a private keyring on Linux.
#include "settings/Defaults.h"
#include "settings/SettingsStore.h"
#include "tests/settings_store/PlatformSupport.h"
#include "tests/settings_store/RecordSupport.h"
#include "tests/settings_store/Support.h"

#include "framework/App.h"
#include "framework/Protect.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#ifndef _WIN32
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace afx;

namespace {

namespace fs = std::filesystem;
using afx::BYTE;
using afx::ProfileValue;
using settings::Record;
using store_test::Bytes;
using store_test::ExpectDefaults;
using Type = ProfileValue::Type;

#ifndef _WIN32
// Runs LoadRecord and SaveRecord against the platform's own store and checks both what loads back
// and what is physically stored. The RealStore fixture gives each test an empty store and one
// application object; a test then either saves a record or plants raw values past SaveRecord, and
// looks at the result through Load, Stored or the store's bytes. On Linux the store is an INI file
// found through XDG_CONFIG_HOME, so the environment must be set before the store is used, and this
// helper reads that file whole; a file that cannot be opened reads as empty.
std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}
#endif

// Each test starts and ends with no stored data: under Windows the application's key is deleted on
// both sides of it, elsewhere the test has a folder of its own. Load and Save go through the
// record functions, while Stored and the Put helper reach the single values beneath them.
class RealStore : public testing::Test {
protected:
    void SetUp() override {
#ifdef _WIN32
        store_test::DeleteAppKey(AppName());
#else
        // The process id keeps test programs running side by side apart, the counter the tests
        // within one process, as in mobrik-store-4711-2 for the second.
        m_folder = fs::temp_directory_path() / ("mobrik-store-" + std::to_string(::getpid()) + "-" +
                                                std::to_string(++s_folders));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder / "config");
        ::setenv("XDG_CONFIG_HOME", (m_folder / "config").c_str(), 1);
#endif
        // Only the company part is set here; the INI file's location follows the environment even
        // later, as tests below change XDG_CONFIG_HOME or HOME after this call and expect the next
        // access to follow.
        m_app.SetRegistryKey("Halvenox");
    }
    void TearDown() override {
#ifdef _WIN32
        store_test::DeleteAppKey(AppName());
#else
        fs::remove_all(m_folder);
#endif
    }

    const char* AppName() const {
        return m_app.m_pszAppName;
    }
    Record Load() {
        return settings::LoadRecord(&m_app);
    }
    void Save(const Record& record) {
        settings::SaveRecord(&m_app, record);
    }
    // The value's type and bytes as stored, before LoadRecord applies defaults or conversions.
    ProfileValue Stored(const char* entry) {
        return m_app.GetProfileValue("Account", entry);
    }

    // A number as it would be found in the store.
    void PutNumber(const char* entry, std::uint32_t number) {
#ifdef _WIN32
        // The cast keeps the 32 bits: 4294967295 goes in as -1, which is the same DWORD.
        ASSERT_TRUE(m_app.WriteProfileInt("Account", entry, static_cast<int>(number)));
#else // in the INI file as a user would type it
        ASSERT_TRUE(m_app.WriteProfileString("Account", entry, std::to_string(number).c_str()));
#endif
    }

    // Everything the store holds for the application, byte for byte.
    std::string StoreBytes() {
#ifdef _WIN32
        return store_test::ExportAppKey(AppName()).raw;
#else
        return ReadFile(IniFile());
#endif
    }

#ifndef _WIN32
    fs::path IniFile() const {
        return m_folder / "config" / "Halvenox" / (std::string(AppName()) + ".ini");
    }
    fs::path m_folder;
    static inline int s_folders = 0;
#endif
    afx::CWinApp m_app;
};

TEST_F(RealStore, FirstStartShowsTheDefaultsAndLeavesTheKeyPathEmpty) {
    // Loading comes first because the checks below look at what reading alone leaves behind.
    ExpectDefaults(Load());
#ifdef _WIN32
    EXPECT_EQ(store_test::AccountValueCount(AppName()), 0ul) << "the Account key exists, empty";
    const auto exported = store_test::ExportAppKey(AppName());
    ASSERT_TRUE(exported.ok);
    EXPECT_TRUE(store_test::Contains(exported.text, "[HKEY_CURRENT_USER\\software\\Halvenox\\" +
                                                        std::string(AppName()) + "\\Account]"))
        << exported.text;
    // An exported value line reads "name"=..., so a quote followed by an equals sign would betray
    // any named value; the key's own line has none.
    EXPECT_FALSE(store_test::Contains(exported.text, "\"=")) << "no values: " << exported.text;
#else
    EXPECT_FALSE(fs::exists(m_folder / "config" / "Halvenox")) << "reading creates nothing";
#endif
}

TEST_F(RealStore, SavedValuesLoadBackWithTheirTypes) {
    // 3012 characters, so that a read through a short fixed buffer would show as a cut text.
    const std::string server = std::string(3000, 'm') + ".example.net";
    const Record record{server.c_str(), "jdoe", "Tr0ub4dor&3 \xC3\xA4", 12, 0, 0};
    Save(record);
    store_test::ExpectSameRecord(Load(), record);
    EXPECT_EQ(Stored("Url").type, Type::Text);
    EXPECT_EQ(Stored("Username").type, Type::Text);
    EXPECT_EQ(Stored("Password").type, Type::Binary);
    EXPECT_EQ(Stored("CheckTime").type, Type::Number);
    EXPECT_EQ(Stored("PlaySound").type, Type::Number);
    EXPECT_EQ(Stored("ShowSenders").type, Type::Number);
    // 12 as a 32-bit number, lowest byte first.
    EXPECT_EQ(Stored("CheckTime").data, (std::vector<BYTE>{12, 0, 0, 0}));
#ifdef _WIN32
    std::vector<BYTE> userData = Bytes("jdoe");
    userData.push_back(0); // REG_SZ keeps the terminating zero
    EXPECT_EQ(Stored("Username").data, userData);
#endif
}

TEST_F(RealStore, TextsComeBackExactly) {
    // Each text could be mistaken for something else by an INI reader: a number, a list, a
    // comment, a quoted string, a section, or one of QSettings' own @ forms. Blanks at the ends
    // would be lost if they were not quoted.
    const char* texts[] = {"",
                           "007",
                           "-12",
                           "a,b;c=d#e\"f\\g'h",
                           "@ByteArray(x)",
                           "@@",
                           "  blanks around  ",
                           "[Account]",
                           ("\xC3\xBC" // ü; split so that the escape ends before the b
                            "ber.example.net")};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        Save({text, text, "", 5, 1});
        EXPECT_EQ(Load().strServer, text);
        EXPECT_EQ(Load().strUser, text);
    }
}

TEST_F(RealStore, APresentEmptyUrlLoadsEmpty) {
    // Only Url is written, so the test tells a value that is present but empty, which stays empty,
    // from the missing Username, which takes its default.
    ASSERT_TRUE(m_app.WriteProfileString("Account", "Url", ""));
    const Record record = Load();
    EXPECT_EQ(record.strServer, "");
    EXPECT_EQ(record.strUser, settings::kDefaultUser);
}

TEST_F(RealStore, PlaySoundSevenLoadsAsOneAndIsSavedAsOne) {
    PutNumber("PlaySound", 7);
    const Record record = Load();
    EXPECT_EQ(record.bPlaySound, 1);
    Save(record);
    EXPECT_EQ(Stored("PlaySound").type, Type::Number);
    // The fallback 99 is neither the old 7 nor the expected 1, so a missing value cannot pass for
    // a saved one.
    EXPECT_EQ(m_app.GetProfileInt("Account", "PlaySound", 99), 1u);
}

TEST_F(RealStore, CheckTimeIsTakenAsStoredSigned) {
    // No range is imposed on loading: 4294967295 is 0xFFFFFFFF, which read as signed is -1, and
    // 3601 comes through unchanged.
    const struct {
        std::uint32_t stored;
        int loaded;
    } cases[] = {{0, 0}, {4294967295u, -1}, {3601, 3601}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        PutNumber("CheckTime", c.stored);
        EXPECT_EQ(Load().nCheckMinutes, c.loaded);
    }
    Save({"s", "u", "", -1, 1});
    // The way back: -1 is stored as the same four 0xFF bytes, so a save after a load does not
    // alter the number.
    EXPECT_EQ(Stored("CheckTime").data, (std::vector<BYTE>{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Load().nCheckMinutes, -1);
}

TEST_F(RealStore, ALegacyPasswordLoadsShiftedDownAndIsBinaryAfterTheNextSave) {
    const std::string password = "OLD PASS 123"; // its shifted form is ASCII, as INI text holds it
    ASSERT_TRUE(
        m_app.WriteProfileString("Account", "Password", store_test::LegacyForm(password).c_str()));
    // Makes sure the planted value really is text; otherwise the change to binary checked below
    // would prove nothing.
    ASSERT_EQ(Stored("Password").type, Type::Text);
    const Record record = Load();
    EXPECT_EQ(record.strPassword, password.c_str());
    // The record goes back unchanged: a plain load and save is all that the move to the sealed
    // form takes.
    Save(record);
    EXPECT_EQ(Stored("Password").type, Type::Binary);
    EXPECT_EQ(Load().strPassword, password.c_str());
}

#ifndef _WIN32
// A store written before the password was bound to its value's name: its block
// loads, and the next save seals it in the current form.
TEST_F(RealStore, AnEarlierSealedPasswordLoadsAndIsSealedAnewAtTheNextSave) {
    Save({"s", "u", "x", 5, 1}); // the user's key made, as by an earlier save
    const auto key = store_test::UserKey();
    ASSERT_TRUE(key);
    // Written past SaveRecord, which would seal in the current form.
    ASSERT_TRUE(m_app.WriteProfileBinary("Account", "Password",
                                         store_test::SealedAsVersion1("0ld s3cret", *key)));
    const Record record = Load();
    EXPECT_EQ(record.strPassword, "0ld s3cret");
    Save(record);
    const ProfileValue stored = Stored("Password");
    ASSERT_EQ(stored.type, Type::Binary);
    ASSERT_FALSE(stored.data.empty());
    EXPECT_EQ(stored.data[0], 2) << "sealed anew";
    // P is no hex digit, so the escape ends at 02 and the associated data are nine bytes: the
    // version and the name. Opening the block here, apart from the backend, shows that the name is
    // bound in as well as the version byte changed.
    EXPECT_EQ(store_test::OpenVersion2(stored.data, std::string("\x02Password"), *key),
              "0ld s3cret");
    EXPECT_EQ(Load().strPassword, "0ld s3cret");
}

// A block sealed for another value does not open as the password: a block moved
// between values opens nowhere.
TEST_F(RealStore, ABlockOpensOnlyAsTheValueItWasSealedFor) {
    // Sealed by the user's own key and undamaged, so the name is the one thing that can keep it
    // from opening.
    const std::vector<BYTE> sealed = *afx::Protect(Bytes("s3cret"), "Username");
    ASSERT_TRUE(m_app.WriteProfileBinary("Account", "Password", sealed));
    EXPECT_EQ(Load().strPassword, "");
}
#endif

TEST_F(RealStore, PasswordsThatDoNotOpenLoadEmpty) {
    Save({"s", "u", "s3cret password", 5, 1});
    // Kept to derive the bad blocks from, and to be put back at the end.
    const std::vector<BYTE> good = Stored("Password").data;
    ASSERT_FALSE(good.empty());
    std::vector<BYTE> damaged = good;
    // The exclusive or flips one bit, so the byte differs whatever its value was.
    damaged[damaged.size() - 2] ^= 0x40; // in the ciphertext or the tag
    std::vector<BYTE> truncated(good.begin(), good.end() - 1);
    const struct {
        const char* what;
        std::vector<BYTE> block;
    } blocks[] = {{"damaged", damaged},
                  {"cut short", truncated},
                  {"of another key", store_test::BlockOfAnotherKey("s3cret password")}};
    for (const auto& c : blocks) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(m_app.WriteProfileBinary("Account", "Password", c.block));
        EXPECT_EQ(Load().strPassword, "");
    }
    // A value of the wrong type is treated like a block that does not open: the password loads
    // empty.
    ASSERT_TRUE(m_app.WriteProfileInt("Account", "Password", 5));
    EXPECT_EQ(Load().strPassword, "") << "a number";
    // Rules out that the loads above came up empty for another reason, such as a lost key.
    ASSERT_TRUE(m_app.WriteProfileBinary("Account", "Password", good));
    EXPECT_EQ(Load().strPassword, "s3cret password") << "the good block still opens";
}

TEST_F(RealStore, AnEmptyPasswordIsStoredAsBinaryWithoutData) {
    // A password is stored first, so that the empty one has to replace it; a save that skipped
    // empty passwords would leave the old block in place.
    Save({"s", "u", "before", 5, 1});
    Save({"s", "u", "", 5, 1});
    const ProfileValue stored = Stored("Password");
    EXPECT_EQ(stored.type, Type::Binary);
    EXPECT_TRUE(stored.data.empty());
    EXPECT_EQ(Load().strPassword, "");
#ifdef _WIN32
    // The line break straight after the colon shows that no data follow; without it the search
    // would match any binary password.
    EXPECT_TRUE(
        store_test::Contains(store_test::ExportAppKey(AppName()).text, "\"Password\"=hex:\n"));
#else
    // The closing bracket and line break pin the value down as empty, as on the other platform.
    EXPECT_TRUE(store_test::Contains(ReadFile(IniFile()), "Password=@ByteArray()\n"));
#endif
}

TEST_F(RealStore, ThePasswordsBytesNeverAppearInTheStore) {
    const std::string password = "Tr0ub4dor&3-correct horse";
    Save({"mail.example.net", "jdoe", password.c_str(), 12, 0});
    const std::string stored = StoreBytes();
#ifdef _WIN32
    const std::string text = store_test::ExportAppKey(AppName()).text;
    // These two checks guard the search below: in an empty or failed export no form of the
    // password would be found, and the test would pass without having looked at anything.
    ASSERT_TRUE(store_test::Contains(text, "\"Url\"=\"mail.example.net\"")) << text;
    ASSERT_TRUE(store_test::Contains(text, "\"Password\"=hex:")) << text;
#else
    const std::string& text = stored;
    ASSERT_TRUE(store_test::Contains(text, "Url=mail.example.net")) << text;
    ASSERT_TRUE(store_test::Contains(text, "@ByteArray(")) << text;
#endif
    // Under Windows the raw export is UTF-16 and the text its 8-bit version with long hex lists
    // joined, so a form broken up in one can still be found in the other. On Linux both names mean
    // the same bytes.
    for (const std::string& form : store_test::PasswordForms(password)) {
        EXPECT_FALSE(store_test::Contains(stored, form)) << "in the raw store";
        EXPECT_FALSE(store_test::Contains(text, form)) << "in the store's text";
    }
    // Shows that the password was stored after all, and not merely left out.
    EXPECT_EQ(Load().strPassword, password.c_str());
}

TEST_F(RealStore, AnotherApplicationNameHasItsOwnKey) {
    Save({"mail.example.net", "jdoe", "", 12, 0});
    const std::string otherName = std::string(AppName()) + "-renamed";
    afx::CWinApp other(otherName.c_str());
    other.SetRegistryKey("Halvenox");
    // The first application has saved by now, so defaults here mean that its values are not
    // visible under the other name.
    ExpectDefaults(settings::LoadRecord(&other));
    settings::SaveRecord(&other, {"other.example.net", "x", "", 7, 1});
    // Checked after the second application's save, which must not have reached the first one's
    // values.
    EXPECT_EQ(Load().strServer, "mail.example.net");
    EXPECT_EQ(settings::LoadRecord(&other).strServer, "other.example.net");
#ifdef _WIN32
    // TearDown deletes only the fixture's own key; on Linux the second file lies in the test's
    // folder and goes with it.
    store_test::DeleteAppKey(otherName);
#endif
}

#ifndef _WIN32

TEST_F(RealStore, HandWrittenValuesKeepTheirMeaning) {
    // An ofstream creates the file but not its folders.
    fs::create_directories(IniFile().parent_path());
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before Load reads it.
    std::ofstream(IniFile()) << "[Account]\n"
                                "Url=pop.example.org,backup.example.org\n"
                                "Username=007\n"
                                "Password=5\n"
                                "CheckTime=10\n"
                                "PlaySound=yes\n";
    const Record record = Load();
    EXPECT_EQ(record.strServer, "pop.example.org,backup.example.org");
    EXPECT_EQ(record.strUser, "007");
    EXPECT_EQ(record.strPassword, "") << "a number is no password";
    EXPECT_EQ(record.nCheckMinutes, 10);
    EXPECT_EQ(record.bPlaySound, 1) << "a text is no number: the default";

    // Opening truncates, so nothing of the first text remains, and the second load has to notice
    // that the file has changed. 4294967296 is one more than 32 bits can hold.
    std::ofstream(IniFile()) << "[Account]\n"
                                "CheckTime=4294967296\n"
                                "PlaySound=0\n"
                                "Password=@Rect(1 2 3 4)\n";
    const Record other = Load();
    EXPECT_EQ(other.nCheckMinutes, 5) << "beyond 32 bits: the default";
    EXPECT_EQ(other.bPlaySound, 0);
    EXPECT_EQ(other.strPassword, "") << "another type";
}

TEST_F(RealStore, TheFileLivesUnderHomesConfigWithoutAnAbsoluteXdgConfigHome) {
    // The home lies inside the test's folder, so TearDown removes it too.
    const std::string home = (m_folder / "home").string();
    ::setenv("HOME", home.c_str(), 1);
    // The empty string stands for an unset variable; a relative path counts as none under the XDG
    // rules, so both rounds must end up in the same place.
    for (const char* configHome : {"", "relative/config"}) {
        SCOPED_TRACE(configHome);
        // Without this the second round could find the file that the first one wrote.
        fs::remove_all(m_folder / "home");
        if (*configHome)
            ::setenv("XDG_CONFIG_HOME", configHome, 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        Save({"mail.example.net", "jdoe", "", 12, 0});
        const fs::path file =
            fs::path(home) / ".config" / "Halvenox" / (std::string(AppName()) + ".ini");
        EXPECT_TRUE(store_test::Contains(ReadFile(file), "[Account]\n"));
        EXPECT_EQ(Load().strServer, "mail.example.net");
    }
}

// The file holds the sealed password: created for its user alone, and so after
// every save (QSettings replaces the file at each one); a mode the user gave the
// file or a folder that was there before stays as it was.
TEST_F(RealStore, TheFileIsTheUsersAloneAndAModeTheUserSetStays) {
    const auto mode = [](const fs::path& path) {
        // A failed stat gives a bit outside the 07777 mask, a value that no expected mode can
        // equal.
        struct stat status {};
        return ::stat(path.c_str(), &status) == 0 ? (status.st_mode & 07777) : 01000000u;
    };
    // The umask belongs to the whole process, so the old one is kept and set again at the end. The
    // variable hides the function of that name, hence the :: on the calls.
    const mode_t umask = ::umask(022); // the usual one, which would give 0644 and 0755
    struct Case {
        const char* name;
        std::function<void()> before; // what the user has done before the save
        unsigned folder, file;
        std::string configHome = {}; // made by Mobrik too
    };
    const fs::path config = m_folder / "config";
    const fs::path folder = config / "Halvenox";
    for (const Case& c : {
             Case{"first save, config home missing too", [&] { fs::remove_all(config); }, 0700,
                  0600},
             Case{"first save into the user's own folder",
                  [&] {
                      // The mode is set by chmod, since that of a newly created folder would
                      // depend on the umask.
                      fs::create_directories(folder);
                      ::chmod(folder.c_str(), 0750);
                  },
                  0750, 0600},
             Case{"a mode the user set on the file",
                  [&] {
                      // The file has to exist before its mode can be changed, so a save comes
                      // first; that save also makes the folder, hence the 0700 expected for it.
                      Save({"a", "b", "", 1, 1});
                      ::chmod(IniFile().c_str(), 0640);
                  },
                  0700, 0640},
         }) {
        SCOPED_TRACE(c.name);
        // The rounds share one fixture, so each begins with an empty config home, and only then
        // does its own preparation run.
        fs::remove_all(config);
        fs::create_directories(config);
        c.before();
        Save({"mail.example.net", "jdoe", "", 12, 0});
        // Another number than in the first save, so that the load below shows that this one
        // reached the file.
        Save({"mail.example.net", "jdoe", "", 13, 0}); // a second save replaces the file
        EXPECT_EQ(Load().nCheckMinutes, 13);
        EXPECT_EQ(mode(folder), c.folder);
        EXPECT_EQ(mode(IniFile()), c.file);
        if (!c.configHome.empty()) {
            EXPECT_EQ(mode(config), 0700u) << "a config home Mobrik made";
        }
    }
    ::umask(umask);
}

TEST_F(RealStore, AStoreThatCannotBeCreatedFailsEveryWriteAndLoadsDefaults) {
    // A regular file where the config folder should be makes creating anything below it fail even
    // for root, which a folder without write permission would not.
    std::ofstream(m_folder / "not-a-folder") << "x";
    ::setenv("XDG_CONFIG_HOME", (m_folder / "not-a-folder").c_str(), 1);
    EXPECT_FALSE(m_app.WriteProfileString("Account", "Url", "mail.example.net"));
    EXPECT_FALSE(m_app.WriteProfileInt("Account", "CheckTime", 12));
    EXPECT_FALSE(m_app.WriteProfileBinary("Account", "Password", {1, 2, 3}));
    Save({"mail.example.net", "jdoe", "pw", 12, 0});
    // The defaults also show that the values of the failed save are not served from memory.
    ExpectDefaults(Load());
}

#endif

} // namespace
