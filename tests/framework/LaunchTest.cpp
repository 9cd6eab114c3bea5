// The launch concern for real: the command line's split (both builds), a command
// line run without a shell, the desktop's default mail program found and started
// (Linux: a desktop file of the test's own set as the mailto handler in the test's
// own XDG folders; Wine: a Clients\Mail default in the user's registry), and a web
// address handed to the desktop (Linux: xdg-open, with the test's handler).
// The program started is this test program itself in its recording mode: it writes
// its arguments and XDG_ACTIVATION_TOKEN into a file, which the test waits for.
#include "framework/Launch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include "framework/win32/Win32.h"
#else
#include <QGuiApplication>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using namespace afx;

namespace {

// The switch between the program's two modes; main looks for it before GoogleTest sees the
// arguments.
constexpr char kRecordOption[] = "--record";
// Both are filled in by main before the tests run: the path of this program, which the tests start
// again, and the folder for their records.
std::string g_self;
fs::path g_folder;

// Recording mode: the arguments after the file, one a line, then the token.
int Record(int argc, char** argv) {
    const fs::path file = argv[2];
    // The waiting test takes the file's existence as the sign that it is complete, so the text is
    // written under another name and renamed at the end. The inner block closes the stream before
    // the rename.
    const fs::path partial = file.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary);
        // Program, option and file are not counted: "self --record f a b" has argc 5 and records
        // args:2.
        out << "args:" << argc - 3 << '\n';
        for (int i = 3; i < argc; ++i)
            out << argv[i] << '\n';
        // An unset variable gives a null pointer, recorded as "(none)".
        const char* token = std::getenv("XDG_ACTIVATION_TOKEN");
        out << "token:" << (token ? token : "(none)") << '\n';
    }
    fs::rename(partial, file);
    return 0;
}

// The recorded text once the started program wrote it; empty after 10 s.
std::string WaitForRecord(const fs::path& file) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(file)) {
        if (std::chrono::steady_clock::now() > deadline)
            return {};
#ifndef _WIN32
        // Lets Qt handle pending events while this thread waits, as no event loop is running
        // during a test.
        QCoreApplication::processEvents();
#endif
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(file, std::ios::binary);
    // A record has at least its "args:" line, so an empty result can only mean that none was read.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Removes an earlier record of that name, which WaitForRecord would otherwise take for the new one
// at once.
fs::path NewRecordFile(const char* name) {
    const fs::path file = g_folder / name;
    fs::remove(file);
    return file;
}

TEST(SplitCommandLine, SplitsAsADesktopEntryQuotesAndExpandsNothing) {
    struct Case {
        std::string line;
        std::vector<std::string> arguments;
    };
    // In double quotes a backslash escapes a quote, a dollar or a backslash and stays before other
    // letters, as in \x; in single quotes it is an ordinary character. Parts without a blank
    // between them join, so x"y z"w is "xy zw", and '' is an empty argument. An unclosed quote or
    // a trailing backslash gives no arguments at all, not the ones before it. Shell signs such as
    // ; and | are plain text.
    const Case cases[] = {
        {"mailer", {"mailer"}},
        {"  mailer   -compose \t x ", {"mailer", "-compose", "x"}},
        {"\"/opt/My Mail/mailer\" --profile 'work mail'",
         {"/opt/My Mail/mailer", "--profile", "work mail"}},
        {R"(mailer "a \"quoted\" \$HOME \\ \x")", {"mailer", R"(a "quoted" $HOME \ \x)"}},
        {R"(mailer 'as $typed \n')", {"mailer", R"(as $typed \n)"}},
        {R"(mailer a\ b)", {"mailer", "a b"}},
        {"mailer x\"y z\"w", {"mailer", "xy zw"}},
        {"mailer ''", {"mailer", ""}},
        {"mailer; rm -rf ~ | cat $(id) `id` > f &",
         {"mailer;", "rm", "-rf", "~", "|", "cat", "$(id)", "`id`", ">", "f", "&"}},
        {"", {}},
        {"   ", {}},
        {"mailer \"unclosed", {}},
        {"mailer 'unclosed", {}},
        {"mailer trailing\\", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SplitCommandLine(c.line), c.arguments);
    }
}

TEST(IsWebAddress, OnlyHttpAndHttpsWithoutBlanks) {
    struct Case {
        const char* text;
        bool web;
    };
    // The scheme may be in either case but must stand at the very start and have something after
    // it. A blank or a line break anywhere refuses the text, so nothing can follow the address as
    // a further argument.
    const Case cases[] = {
        {"https://mail.example.org/", true},
        {"HTTP://mail.example.org", true},
        {"https://", false},
        {"mailto:someone@example.org", false},
        {"file:///etc/passwd", false},
        {"javascript://x", false},
        {"https://a.example b", false},
        {"thunderbird -mail", false},
        {"/usr/bin/mailer https://x", false},
        {"", false},
        {"https://a.example/\n-x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsWebAddress(c.text) != FALSE, c.web);
    }
    EXPECT_FALSE(IsWebAddress(nullptr));
}

TEST(RunCommandLine, RunsTheProgramWithItsArgumentsAsTypedAndNoShell) {
    const fs::path file = NewRecordFile("run.txt");
    // This file would appear only if a shell took part: by the redirection on Windows, by touch
    // elsewhere.
    const fs::path marker = g_folder / "shell-ran";
#ifdef _WIN32
    // No blank stands outside quotes from $HOME to the marker's end, so that is one argument and
    // the record counts 2.
    const std::string line = "\"" + g_self + "\" " + kRecordOption + " \"" + file.string() +
                             "\" \"two words\" $HOME;echo>\"" + marker.string() + "\"";
    const std::string expected = "args:2\ntwo words\n$HOME;echo>" + marker.string() + "\n";
#else
    // The record counts 5 arguments: "two words", $HOME, the semicolon, touch and the marker's
    // path.
    const std::string line = "'" + g_self + "' " + kRecordOption + " '" + file.string() +
                             "' \"two words\" '$HOME' ';' touch '" + marker.string() + "'";
    const std::string expected = "args:5\ntwo words\n$HOME\n;\ntouch\n" + marker.string() + "\n";
#endif
    ASSERT_TRUE(RunCommandLine(line.c_str(), "token-42"));
    const std::string recorded = WaitForRecord(file);
    ASSERT_FALSE(recorded.empty()) << "the program did not start within 10 s";
    // Only the beginning is compared, because the token line follows the arguments.
    EXPECT_EQ(recorded.substr(0, expected.size()), expected);
#ifndef _WIN32
    EXPECT_NE(recorded.find("token:token-42\n"), std::string::npos) << recorded;
#endif
    // Checked after the record has arrived, when the started program has read its whole command
    // line.
    EXPECT_FALSE(fs::exists(marker));
}

TEST(RunCommandLine, AProgramThatIsNotThereOrNoProgramIsFalse) {
    // The first line names a program that does not exist; the others contain no program name at
    // all.
    EXPECT_FALSE(RunCommandLine("mobrik-no-such-mail-program --x"));
    EXPECT_FALSE(RunCommandLine(""));
    EXPECT_FALSE(RunCommandLine("   "));
    EXPECT_FALSE(RunCommandLine(nullptr));
}

#ifdef _WIN32

// The user's Clients\Mail default, set for one test and removed after it.
class DefaultMailProgram : public testing::Test {
protected:
    static constexpr char kClients[] = "Software\\Clients\\Mail";
    // Writes two unnamed values: that of the Mail key names the client, and that of the client's
    // shell\open\command key holds the command line. The sizes include the closing NUL, which
    // REG_SZ data needs.
    void SetDefault(const std::string& client, const std::string& command) {
        ASSERT_EQ(::RegSetKeyValueA(HKEY_CURRENT_USER, kClients, nullptr, REG_SZ, client.c_str(),
                                    static_cast<DWORD>(client.size() + 1)),
                  ERROR_SUCCESS);
        const std::string key = std::string(kClients) + "\\" + client + "\\shell\\open\\command";
        ASSERT_EQ(::RegSetKeyValueA(HKEY_CURRENT_USER, key.c_str(), nullptr, REG_SZ,
                                    command.c_str(), static_cast<DWORD>(command.size() + 1)),
                  ERROR_SUCCESS);
    }
    void TearDown() override { ::RegDeleteTreeA(HKEY_CURRENT_USER, kClients); }
};

TEST_F(DefaultMailProgram, TheUsersDefaultIsStartedByItsOpenCommand) {
    const fs::path file = NewRecordFile("default.txt");
    SetDefault("Mobrik Test Mail",
               "\"" + g_self + "\" " + kRecordOption + " \"" + file.string() + "\" -mail");
    ASSERT_TRUE(HasDefaultMailProgram());
    ASSERT_TRUE(StartDefaultMailProgram());
    const std::string recorded = WaitForRecord(file);
    ASSERT_FALSE(recorded.empty()) << "the mail program did not start within 10 s";
    // The 12 characters are "args:1", the line break and "-mail"; the token line after them is
    // left out.
    EXPECT_EQ(recorded.substr(0, 12), "args:1\n-mail");
}

// The client is named, but its command key is not written, so there is nothing to start.
TEST_F(DefaultMailProgram, ADefaultWithoutACommandIsNone) {
    const std::string client = "Mobrik No Command";
    ASSERT_EQ(::RegSetKeyValueA(HKEY_CURRENT_USER, kClients, nullptr, REG_SZ, client.c_str(),
                                static_cast<DWORD>(client.size() + 1)),
              ERROR_SUCCESS);
    // Wine's own machine-wide registry names no mail client either.
    EXPECT_FALSE(HasDefaultMailProgram());
    EXPECT_FALSE(StartDefaultMailProgram());
}

#else

// The test's own XDG folders, with or without a desktop file as the mailto (and
// https) handler; GIO reads them at its first use in this process.
void WriteDesktopFile(const fs::path& dataHome, const fs::path& record) {
    // Desktop files are looked up in the "applications" folder below the data home.
    fs::create_directories(dataHome / "applications");
    // %u stands for the address and disappears when there is none. That is how the tests tell a
    // plain start (args:0) from one with an address (args:1). The stream is a temporary, so the
    // file is closed when the statement ends.
    std::ofstream(dataHome / "applications" / "mobrik-test-mail.desktop")
        << "[Desktop Entry]\nType=Application\nName=Mobrik Test Mail\n"
        << "Exec=" << g_self << " " << kRecordOption << " " << record.string() << " %u\n"
        << "MimeType=x-scheme-handler/mailto;x-scheme-handler/https;\n";
}

TEST(DefaultMailProgram, TheMailtoHandlerStartsWithoutAnAddressAndWithTheToken) {
    ASSERT_TRUE(HasDefaultMailProgram());
    // Must be the path main wrote into the desktop file, since the handler records there and
    // nowhere else.
    const fs::path file = g_folder / "default.txt";
    fs::remove(file);
    ASSERT_TRUE(StartDefaultMailProgram("token-7"));
    const std::string recorded = WaitForRecord(file);
    ASSERT_FALSE(recorded.empty()) << "the mail program did not start within 10 s";
    EXPECT_EQ(recorded, "args:0\ntoken:token-7\n");
    // Without this the second wait would find the first start's record and its token.
    fs::remove(file);
    ASSERT_TRUE(StartDefaultMailProgram());
    EXPECT_EQ(WaitForRecord(file), "args:0\ntoken:(none)\n");
}

TEST(DefaultMailProgram, AWebAddressGoesToTheDesktopsHandlerOfItsScheme) {
    const fs::path file = g_folder / "default.txt";
    fs::remove(file);
    // The ? and & must arrive unchanged and within one argument.
    ASSERT_TRUE(OpenWebAddress("https://mail.example.org/inbox?a=1&b=2"));
    EXPECT_EQ(WaitForRecord(file),
              "args:1\nhttps://mail.example.org/inbox?a=1&b=2\ntoken:(none)\n");
    // Neither text is an http or https address, so both are refused although an https handler is
    // set.
    EXPECT_FALSE(OpenWebAddress("file:///etc/passwd"));
    EXPECT_FALSE(OpenWebAddress("mobrik --x"));
}

// Holds only in a run whose filter starts with "NoDefault", for which main sets up no handler. It
// needs a process of its own because GIO keeps what it read at its first use.
TEST(NoDefaultMailProgram, NoHandlerIsNoProgram) {
    EXPECT_FALSE(HasDefaultMailProgram());
    EXPECT_FALSE(StartDefaultMailProgram());
}

#endif

} // namespace

// Either records its arguments and ends, or prepares a private folder and environment and runs the
// tests. The order matters: GoogleTest takes its flags first, because the filter decides whether a
// handler is written, and the environment is complete before Qt starts and a test first uses GIO.
int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], kRecordOption) == 0)
        return Record(argc, argv);
    // Made absolute so that the program can be started again without depending on the working
    // directory or a search path.
    g_self = fs::absolute(argv[0]).string();
#ifdef _WIN32
    char module[MAX_PATH];
    ::GetModuleFileNameA(nullptr, module, MAX_PATH);
    g_self = module;
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    // The process id keeps runs that go on at the same time apart.
    g_folder = fs::path(temp) / ("mobrik-launch-test-" + std::to_string(::GetCurrentProcessId()));
#else
    // An array, not a pointer to the literal, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/mobrik-launch-test-XXXXXX";
    if (!mkdtemp(pattern))
        return 2;
    g_folder = pattern;
#endif
    fs::create_directories(g_folder);
    testing::InitGoogleTest(&argc, argv);
#ifdef _WIN32
    const int result = RUN_ALL_TESTS();
#else
    // Nothing of the user's own desktop: the test's folders only.
    const bool withHandler = testing::GTEST_FLAG(filter).rfind("NoDefault", 0) != 0;
    // Created even without a handler, so that the variables below point at existing but empty
    // folders.
    const fs::path dataHome = g_folder / "data";
    const fs::path configHome = g_folder / "config";
    fs::create_directories(dataHome);
    fs::create_directories(configHome);
    if (withHandler) {
        WriteDesktopFile(dataHome, g_folder / "default.txt");
        // Makes the test's desktop file the default for both schemes; the file's own MimeType line
        // only says that it can handle them.
        std::ofstream(configHome / "mimeapps.list")
            << "[Default Applications]\nx-scheme-handler/mailto=mobrik-test-mail.desktop\n"
            << "x-scheme-handler/https=mobrik-test-mail.desktop\n";
    }
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    // This folder is never created, so the desktop files and defaults installed on the machine are
    // not found.
    setenv("XDG_DATA_DIRS", (g_folder / "none").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (g_folder / "none").c_str(), 1);
    setenv("XDG_CURRENT_DESKTOP", "", 1);
    // Started programs inherit this environment; a token left in it would be recorded where the
    // tests expect "(none)".
    unsetenv("XDG_ACTIVATION_TOKEN");
    unsetenv("DESKTOP_SESSION");
    // The offscreen platform lets the tests run without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Created after the environment is set, as Qt reads its platform on construction, and before
    // the tests, which process its events.
    QGuiApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
#endif
    std::error_code ignored;
    // With an error code the removal does not throw, so a folder that cannot be deleted leaves the
    // tests' result as it is.
    fs::remove_all(g_folder, ignored);
    return result;
}
