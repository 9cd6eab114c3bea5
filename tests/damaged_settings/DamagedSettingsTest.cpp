// Damaged stores, on the real per-user store (the INI file with a private keyring
// on Linux, the registry and DPAPI under Wine) and the main window on recording
// fakes: every value replaced by each wrong type, an empty value, a huge value
// (1 MB of text) and random bytes; on Linux also a truncated file, a file of
// binary garbage, and a file that cannot be written. Loading shows nothing and
// gives each value's default or its data as the store's rules say; Exit over a
// store that cannot be written saves nothing, shows nothing and still ends.
#include "app/MailCheckDlg.h"
#include "framework/App.h"
#include "res/Resource.h"
#include "settings/Defaults.h"
#include "settings/LegacyPassword.h"
#include "settings/SettingsStore.h"
#include "tests/app/MailCheckDlgTestAccess.h"
#include "tests/fakes/EventLog.h"
#include "tests/fakes/FakeDialog.h"
#include "tests/fakes/FakeMessageBox.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include "tests/settings_store/PlatformSupport.h"
#else
#include <stdlib.h>
#include <unistd.h>
#endif

// What the test does to the platform's store itself (at the end of this file, where
// the platform's own headers cannot reach the rest of it).
namespace damaged {

#ifdef _WIN32
// Stores data of that type, byte for byte, as a value of the application's
// "Account" key, creating the key path.
bool PutValue(const std::string& appName, const char* entry, unsigned long type,
              const std::string& data);
// Registry value types, as Windows numbers them.
constexpr unsigned long kRegNone = 0;
constexpr unsigned long kRegSz = 1;
constexpr unsigned long kRegExpandSz = 2;
constexpr unsigned long kRegBinary = 3;
constexpr unsigned long kRegDword = 4;
constexpr unsigned long kRegMultiSz = 7;
constexpr unsigned long kRegQword = 11;
#else
// Sets or clears a file's immutable attribute, which stops writes, renames and
// removal even by root; false when the file system or the caller may not.
bool SetImmutable(const std::string& path, bool on);
// Whether the file can be opened for writing now.
bool Writable(const std::string& path);
#endif

} // namespace damaged

using app::CMailCheckDlg;

namespace {

using Dlg = app::MailCheckDlgTestAccess;

namespace fs = std::filesystem;

constexpr const char* kEntries[] = {"Url", "Username", "Password", "CheckTime", "PlaySound"};
enum Entry { kUrl, kUsername, kPassword, kCheckTime, kPlaySound };

// The main window with Exit in reach.
class Form : public CMailCheckDlg {
public:
    using CMailCheckDlg::OnOK;
};

// The record as loaded, and as the form then shows it.
struct Loaded {
    std::string server, user, password;
    int minutes = 0;
    int playSound = 0;
    std::string minutesField; // the minutes field's text after UpdateData(FALSE)
};

std::string Random(std::size_t count, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(count, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(generator() & 0xFFu);
    return bytes;
}

std::string UpToZero(const std::string& data) {
    return data.substr(0, data.find('\0'));
}

// The legacy shifted form read back: up to the first zero byte, shifted down.
std::string Unshifted(const std::string& stored) {
    std::string text = UpToZero(stored);
    for (char& byte : text)
        byte = static_cast<char>(static_cast<std::uint8_t>(byte) - settings::kLegacyPasswordOffset);
    return text;
}

const std::string kHuge(1 << 20, 'h');

#ifdef _WIN32
constexpr bool kTextsKeepEveryByte = true;
#else
constexpr bool kTextsKeepEveryByte = false;
#endif

// Whether the bytes are well-formed UTF-8 (shortest forms, no surrogates).
bool Utf8(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<std::uint8_t>(text[at]);
        const std::size_t length = lead < 0x80                   ? 1
                                   : lead >= 0xC2 && lead < 0xE0 ? 2
                                   : lead >= 0xE0 && lead < 0xF0 ? 3
                                   : lead >= 0xF0 && lead < 0xF5 ? 4
                                                                 : 0;
        if (length == 0 || at + length > text.size())
            return false;
        std::uint32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<std::uint8_t>(text[at + i]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3Fu);
        }
        static constexpr std::uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kShortest[length] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))
            return false;
        at += length;
    }
    return true;
}

class DamagedStore : public testing::Test {
protected:
    void SetUp() override {
        fake::ResetAll();
        fake::CreateControls(res::IDD_MAIN);
#ifdef _WIN32
        store_test::DeleteAppKey(m_app.m_pszAppName);
#else
        m_folder = fs::temp_directory_path() / ("mobrik-damaged-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder / "config" / "Halvenox");
        ::setenv("XDG_CONFIG_HOME", (m_folder / "config").c_str(), 1);
#endif
        m_app.SetRegistryKey(settings::kRegistryKey);
    }
    void TearDown() override {
#ifdef _WIN32
        store_test::DeleteAppKey(m_app.m_pszAppName);
#else
        damaged::SetImmutable(IniFile().string(), false);
        fs::remove_all(m_folder);
#endif
    }

    // As the window's start loads: LoadSettings, then the record into the form.
    Loaded Load() {
        Form form;
        Dlg::LoadSettings(form);
        form.UpdateData(afx::FALSE);
        ExpectNothingShown();
        return {std::string(Dlg::Server(form).View()),
                std::string(Dlg::User(form).View()),
                std::string(Dlg::Password(form).View()),
                Dlg::CheckMinutes(form),
                Dlg::PlaySound(form),
                fake::Dialog().controls.at(res::IDC_MINUTES).text};
    }

    static void ExpectNothingShown() {
        EXPECT_TRUE(fake::MessageBoxes().shown.empty()) << fake::MessageBoxes().shown[0].text;
        EXPECT_FALSE(fake::Happened("MessageBox"));
    }

    // The window loads, then the user chooses Exit with the form as it was shown.
    void LoadThenExit() {
        Form form;
        Dlg::LoadSettings(form);
        form.UpdateData(afx::FALSE);
        form.OnOK();
        ExpectNothingShown();
        EXPECT_EQ(fake::Dialog().ended, std::vector<int>{afx::IDOK}) << "Exit ends the window";
    }

    static void ExpectDefaults(const Loaded& loaded) {
        EXPECT_EQ(loaded.server, settings::kDefaultServer);
        EXPECT_EQ(loaded.user, settings::kDefaultUser);
        EXPECT_EQ(loaded.password, "");
        EXPECT_EQ(loaded.minutes, settings::kDefaultCheckMinutes);
        EXPECT_EQ(loaded.playSound, 1);
    }

#ifndef _WIN32
    fs::path IniFile() const {
        return m_folder / "config" / "Halvenox" / (std::string(m_app.m_pszAppName) + ".ini");
    }
    void WriteIni(const std::string& bytes) const {
        std::ofstream(IniFile(), std::ios::binary) << bytes;
    }
    std::string ReadIni() const {
        std::ifstream in(IniFile(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    fs::path m_folder;
#endif
    afx::CWinApp m_app;
};

// One kind of damage: each value's stored form, and what loading must give.
struct Damage {
    std::string name;
#ifdef _WIN32
    unsigned long type;
    std::string data; // the same data for every value
#else
    std::string value[5]; // each value's text in the INI file
#endif
    // Expected, per value; for the numbers the loaded number.
    std::string server, user, password;
    int minutes;
    int playSound;
};

#ifdef _WIN32
// The registry's rules: a text is the data up to its first zero byte, whatever the
// type; a number is four bytes of data, else the default; a password is a
// protected binary block, or a legacy shifted text, else empty.
Damage Registry(const std::string& name, unsigned long type, const std::string& data) {
    Damage damage{name, type, data, "", "", "", 0, 0};
    damage.server = damage.user = UpToZero(data);
    std::uint32_t number = 0;
    const bool four = data.size() == 4;
    if (four)
        std::memcpy(&number, data.data(), 4);
    damage.minutes = four ? static_cast<int>(number) : settings::kDefaultCheckMinutes;
    damage.playSound = four ? (number != 0 ? 1 : 0) : 1;
    // Random or short data is never a block this user's protection opens.
    damage.password = type == damaged::kRegSz ? Unshifted(data) : "";
    return damage;
}

std::vector<Damage> Damages() {
    const std::string random = Random(257, 8);
    return {
        Registry("a number", damaged::kRegDword, std::string("\x2A\0\0\0", 4)),
        Registry("a text", damaged::kRegSz, std::string("12\0", 3)),
        Registry("a text of four bytes", damaged::kRegSz, std::string("abc\0", 4)),
        Registry("binary", damaged::kRegBinary, "\x01\x02\x03"),
        Registry("several texts", damaged::kRegMultiSz, std::string("a\0b\0\0", 5)),
        Registry("a 64-bit number", damaged::kRegQword, std::string("\x07\0\0\0\0\0\0\0", 8)),
        Registry("an expandable text", damaged::kRegExpandSz, std::string("%TEMP%\0", 7)),
        Registry("no type", damaged::kRegNone, ""),
        Registry("an empty text", damaged::kRegSz, ""),
        Registry("an empty number", damaged::kRegDword, ""),
        Registry("empty binary", damaged::kRegBinary, ""),
        Registry("1 MB of text", damaged::kRegSz, kHuge + '\0'),
        Registry("random binary", damaged::kRegBinary, random),
        Registry("random text", damaged::kRegSz, random),
    };
}

void Store(const std::string& appName, const Damage& damage) {
    for (const char* entry : kEntries)
        ASSERT_TRUE(damaged::PutValue(appName, entry, damage.type, damage.data)) << entry;
}
#else
// The INI file's rules: a value is text, a whole number within 32 bits, binary
// (@ByteArray) or of another type (another @Type). A text is the value's text (a
// binary one up to its first zero byte), a number needs a whole number, a password
// is a protected binary block or a legacy shifted text, else empty.
std::string Escaped(const std::string& bytes) {
    std::string text;
    for (const char ch : bytes) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x",
                      static_cast<unsigned>(static_cast<std::uint8_t>(ch)));
        text += hex;
    }
    return text;
}

// A number, or nothing where the value is no whole number (its default then).
Damage Same(const std::string& name, const std::string& value, const std::string& text,
            std::optional<int> number, bool passwordIsLegacy) {
    Damage damage{name, {value, value, value, value, value}, text, text, "", 0, 0};
    damage.minutes = number.value_or(settings::kDefaultCheckMinutes);
    damage.playSound = number ? (*number != 0 ? 1 : 0) : 1;
    damage.password = passwordIsLegacy ? Unshifted(text) : "";
    return damage;
}

// A value that the file cannot read at all: as if it were missing.
Damage Unreadable(const std::string& name, const std::string& value) {
    return {name,
            {value, value, value, value, value},
            settings::kDefaultServer,
            settings::kDefaultUser,
            "",
            settings::kDefaultCheckMinutes,
            1};
}

std::vector<Damage> Damages() {
    const std::optional<int> none;
    const std::string random = Random(257, 8);
    return {
        Same("a number", "42", "42", 42, false),
        Same("a text", "twelve", "twelve", none, true),
        Same("binary", "@ByteArray(ab\\0cd)", "ab", none, false),
        Same("a list", "\"a\", \"b\"", "a,b", none, true),
        Same("another type", "@Rect(1 2 3 4)", "", none, false),
        Unreadable("a damaged variant", "@Variant(\\0\\0\\0\\x7f\\xff\\xff)"),
        Same("an empty text", "", "", none, true),
        Same("empty binary", "@ByteArray()", "", none, false),
        Same("1 MB of text", kHuge, kHuge, none, true),
        Same("1 MB of digits", std::string(1 << 20, '9'), std::string(1 << 20, '9'), none, true),
        Same("random binary", "@ByteArray(" + Escaped(random) + ")", UpToZero(random), none, false),
    };
}
#endif

TEST_F(DamagedStore, EveryValueDamagedLoadsItsDefaultOrItsDataAndShowsNothing) {
    for (const Damage& damage : Damages()) {
        SCOPED_TRACE(damage.name);
        TearDown();
        SetUp();
#ifdef _WIN32
        Store(m_app.m_pszAppName, damage);
#else
        std::string ini = "[Account]\n";
        for (int entry = kUrl; entry <= kPlaySound; ++entry)
            ini += std::string(kEntries[entry]) + "=" + damage.value[entry] + "\n";
        WriteIni(ini);
#endif
        const Loaded loaded = Load();
        EXPECT_EQ(loaded.server.size(), damage.server.size());
        EXPECT_TRUE(loaded.server == damage.server) << loaded.server.substr(0, 40);
        EXPECT_TRUE(loaded.user == damage.user) << loaded.user.substr(0, 40);
        EXPECT_TRUE(loaded.password == damage.password) << loaded.password.substr(0, 40);
        EXPECT_EQ(loaded.minutes, damage.minutes);
        EXPECT_EQ(loaded.minutesField, std::to_string(damage.minutes));
        EXPECT_EQ(loaded.playSound, damage.playSound);
    }
}

TEST_F(DamagedStore, AfterADamagedLoadExitWritesEveryValueAfresh) {
    for (const Damage& damage : Damages()) {
        SCOPED_TRACE(damage.name);
        TearDown();
        SetUp();
#ifdef _WIN32
        Store(m_app.m_pszAppName, damage);
#else
        std::string ini = "[Account]\n";
        for (int entry = kUrl; entry <= kPlaySound; ++entry)
            ini += std::string(kEntries[entry]) + "=" + damage.value[entry] + "\n";
        WriteIni(ini);
#endif
        // A number outside 1..3600 fails validation at Exit, as it should.
        if (damage.minutes < 1 || damage.minutes > 3600)
            continue;
        LoadThenExit();
        fake::ResetDialog();
        fake::CreateControls(res::IDD_MAIN);
        // What Exit wrote: the texts as the form showed them, which ends a text at a
        // zero byte (a legacy password may decode to one). The Linux store keeps
        // UTF-8: bytes that are none are replaced when written, as a real form would.
        const Loaded again = Load();
        if (kTextsKeepEveryByte || Utf8(damage.server)) {
            EXPECT_TRUE(again.server == UpToZero(damage.server));
        }
        if (kTextsKeepEveryByte || Utf8(damage.password)) {
            EXPECT_TRUE(again.password == UpToZero(damage.password))
                << again.password.size() << " bytes instead of " << damage.password.size();
        }
        EXPECT_EQ(again.minutes, damage.minutes);
        EXPECT_EQ(again.playSound, damage.playSound);
    }
}

#ifndef _WIN32
TEST_F(DamagedStore, ATruncatedFileGivesTheValuesBeforeTheCut) {
    WriteIni("[Account]\nCheckTime=12\nPlaySound=0\nUrl=pop.example.org\nUserna");
    const Loaded loaded = Load();
    EXPECT_EQ(loaded.server, "pop.example.org");
    EXPECT_EQ(loaded.minutes, 12);
    EXPECT_EQ(loaded.playSound, 0);
    EXPECT_EQ(loaded.user, settings::kDefaultUser) << "the cut name is no value";
    EXPECT_EQ(loaded.password, "");

    WriteIni("[Account]\nCheckTime=12\nUrl=@ByteArray(pop.exa");
    const Loaded cutInAValue = Load();
    EXPECT_EQ(cutInAValue.minutes, 12);
    EXPECT_EQ(cutInAValue.user, settings::kDefaultUser);
}

TEST_F(DamagedStore, AFileOfBinaryGarbageGivesTheDefaults) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::string garbage = Random(64 * 1024, seed);
        for (char& byte : garbage)
            if (byte == '[')
                byte = ']'; // no section header, so nothing can name a value by chance
        WriteIni(garbage);
        ExpectDefaults(Load());
    }
}

TEST_F(DamagedStore, AFileOfBinaryGarbageIsReplacedAtExit) {
    WriteIni(Random(4096, 4));
    LoadThenExit();
    const std::string after = ReadIni();
    EXPECT_NE(after.find("Url=pop.example.com"), std::string::npos) << after.substr(0, 200);
    ExpectDefaults(Load());
}

// Root writes to files of any mode: the store is made unwritable by the immutable
// attribute (which binds root too), or by a folder in the file's place.
TEST_F(DamagedStore, AnUnwritableFileFailsSilentlyAndExitStillEnds) {
    const std::string stored = "[Account]\nCheckTime=12\nUrl=pop.example.org\n";
    WriteIni(stored);
    if (!damaged::SetImmutable(IniFile().string(), true))
        GTEST_SKIP() << "this file system or user cannot make a file immutable";
    ASSERT_FALSE(damaged::Writable(IniFile().string()));
    LoadThenExit();
    damaged::SetImmutable(IniFile().string(), false);
    EXPECT_EQ(ReadIni(), stored) << "nothing was written";
    EXPECT_EQ(
        std::distance(fs::directory_iterator(IniFile().parent_path()), fs::directory_iterator()), 1)
        << "no temporary file left beside it";
}

// A place where the file could be sent elsewhere or replaced by someone else: the
// save writes nothing anywhere, Exit still ends, and the user is told in one box,
// once however many values and saves are refused.
TEST_F(DamagedStore, AnUnsafePlaceIsLeftAloneAndTheUserToldOnce) {
    // Where the links point: a folder of its own for each.
    const fs::path nothing = m_folder / "elsewhere-nothing";
    const fs::path other = m_folder / "elsewhere-file";
    const fs::path elsewhere = m_folder / "elsewhere-folder";
    struct Case {
        const char* name;
        std::function<void(const fs::path& folder, const fs::path& file)> make;
        std::function<void(const fs::path& folder, const fs::path& file)> check;
    };
    const std::string kept = "[Account]\nCheckTime=12\nUrl=pop.example.org\n";
    const auto read = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const auto keptFile = [&](const fs::path& folder, const fs::path& file) {
        EXPECT_EQ(read(file), kept);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
            << "no temporary file left beside it";
    };
    const Case cases[] = {
        {"a link to nothing",
         [&](const fs::path&, const fs::path& file) {
             fs::create_directories(nothing);
             fs::create_symlink(nothing / "made.ini", file);
         },
         [&](const fs::path&, const fs::path& file) {
             EXPECT_TRUE(fs::is_symlink(file));
             EXPECT_TRUE(fs::is_empty(nothing)) << "nothing made where the link points";
         }},
        {"a link to a file",
         [&](const fs::path&, const fs::path& file) {
             fs::create_directories(other);
             std::ofstream(other / "other.txt", std::ios::binary) << "another file\n";
             fs::create_symlink(other / "other.txt", file);
         },
         [&](const fs::path&, const fs::path& file) {
             EXPECT_TRUE(fs::is_symlink(file));
             EXPECT_EQ(read(other / "other.txt"), "another file\n") << "not overwritten";
         }},
        {"a link to a folder",
         [&](const fs::path&, const fs::path& file) {
             fs::create_directories(elsewhere);
             fs::create_directory_symlink(elsewhere, file);
         },
         [&](const fs::path&, const fs::path& file) {
             EXPECT_TRUE(fs::is_symlink(file));
             EXPECT_TRUE(fs::is_empty(elsewhere));
         }},
        {"a folder that everyone may write",
         [&](const fs::path& folder, const fs::path& file) {
             std::ofstream(file, std::ios::binary) << kept;
             ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
         },
         keptFile},
        {"a folder that only its group may write too",
         [&](const fs::path& folder, const fs::path& file) {
             std::ofstream(file, std::ios::binary) << kept;
             ASSERT_EQ(::chmod(folder.c_str(), 0770), 0);
         },
         keptFile},
        {"a folder of another owner",
         [&](const fs::path& folder, const fs::path& file) {
             std::ofstream(file, std::ios::binary) << kept;
             // Only root may give a folder away; tests here and in CI run as root.
             ASSERT_EQ(
                 ::chown(folder.c_str(), ::geteuid() == 0 ? 65534 : 0, static_cast<gid_t>(-1)), 0)
                 << "needs root";
         },
         keptFile},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A config home of its own for each case: the user is told once per file.
        const fs::path config = m_folder / ("unsafe-" + std::to_string(++index));
        const fs::path folder = config / "Halvenox";
        const fs::path file = folder / (std::string(m_app.m_pszAppName) + ".ini");
        fs::create_directories(folder);
        ::chmod(folder.c_str(), 0700);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        c.make(folder, file);
        fake::MessageBoxes().shown.clear();
        fake::ResetDialog();
        fake::CreateControls(res::IDD_MAIN);
        for (int save = 0; save < 2; ++save) {
            Form form;
            m_app.m_pMainWnd = &form;
            Dlg::LoadSettings(form);
            form.UpdateData(afx::FALSE);
            form.OnOK();
            m_app.m_pMainWnd = nullptr;
        }
        EXPECT_EQ(fake::Dialog().ended, (std::vector<int>{afx::IDOK, afx::IDOK}))
            << "Exit ends the window each time";
        EXPECT_EQ(fake::MessageBoxes().shown.size(), 1u) << "one box for two saves of five values";
        if (!fake::MessageBoxes().shown.empty()) {
            EXPECT_EQ(fake::MessageBoxes().shown[0].text,
                      "The settings were not saved. " + file.string() +
                          " is a link, or its folder belongs to another user or may be changed "
                          "by other users.");
        }
        c.check(folder, file);
        ::chown(folder.c_str(), ::geteuid(), static_cast<gid_t>(-1));
    }
    ::setenv("XDG_CONFIG_HOME", (m_folder / "config").c_str(), 1);
}

TEST_F(DamagedStore, AFolderInPlaceOfTheFileLoadsDefaultsAndExitStillEnds) {
    fs::create_directories(IniFile());
    ExpectDefaults(Load());
    LoadThenExit();
    EXPECT_TRUE(fs::is_directory(IniFile()));
    EXPECT_TRUE(fs::is_empty(IniFile()));
}
#endif

} // namespace

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

namespace damaged {

#ifdef _WIN32
bool PutValue(const std::string& appName, const char* entry, unsigned long type,
              const std::string& data) {
    const std::string path = "software\\Halvenox\\" + appName + "\\Account";
    HKEY key = nullptr;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    static const BYTE none = 0;
    const BYTE* bytes = data.empty() ? &none : reinterpret_cast<const BYTE*>(data.data());
    const bool stored = ::RegSetValueExA(key, entry, 0, type, bytes,
                                         static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
    ::RegCloseKey(key);
    return stored;
}
#else
bool SetImmutable(const std::string& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

bool Writable(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}
#endif

} // namespace damaged
