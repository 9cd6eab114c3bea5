// The cache folder's files on this platform's backend, in a cache home of the
// test's own.
#include "framework/CacheFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolder = "Halvenox";

// Gives each test an empty cache home: SetUp makes the folder and points the platform's
// environment variable at it before the test body runs, and TearDown deletes the folder with
// everything in it.
class CacheFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock's tick count in the name keeps tests and repeated runs out of each other's
        // folders.
        m_home = fs::temp_directory_path() /
                 ("mobrik-cache-test-" +
                  std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(m_home);
        SetHome(m_home);
    }
    void TearDown() override { fs::remove_all(m_home); }

    static void SetHome(const fs::path& home) {
#ifdef _WIN32
        ::SetEnvironmentVariableW(L"LOCALAPPDATA", home.wstring().c_str());
#else
        ::setenv("XDG_CACHE_HOME", home.string().c_str(), 1);
#endif
    }
    // Only the path is built here; the folder itself appears with the first successful write or
    // when a test creates it.
    fs::path Folder() const {
        return m_home / kFolder;
    }
    // Lists everything in the folder, so a comparison with a single name also proves that no
    // temporary remains. The iterator throws if the folder does not exist yet.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Folder()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path m_home;
};

// Starts from "stale" so that a failed read must clear the string itself. A failed read and an
// empty file both come back as "", so a test that has to tell them apart calls ReadCacheFile
// directly. The default limit is 1048576 bytes.
std::string Read(const char* name, std::size_t max = 1 << 20) {
    std::string contents = "stale";
    if (!afx::ReadCacheFile(kFolder, name, contents, max)) {
        EXPECT_TRUE(contents.empty());
    }
    return contents;
}

TEST_F(CacheFile, WritesReplaceWholeAndLeaveNothingElse) {
    EXPECT_EQ(Read("seen"), "") << "missing";
    ASSERT_TRUE(afx::WriteCacheFile(kFolder, "seen", "one"));
    EXPECT_EQ(Read("seen"), "one");
    // The length is given because the NUL would otherwise end the string after "two": 3 letters,
    // NUL, CR, LF and 5 letters make 11. The CR LF pair would show up any text-mode conversion.
    const std::string binary("two\0\r\nbytes", 11);
    ASSERT_TRUE(afx::WriteCacheFile(kFolder, "seen", binary));
    EXPECT_EQ(Read("seen"), binary);
    ASSERT_TRUE(afx::WriteCacheFile(kFolder, "seen", ""));
    // Read would return "" for a missing file as well; here the result must be true and the old
    // text gone.
    std::string contents = "stale";
    EXPECT_TRUE(afx::ReadCacheFile(kFolder, "seen", contents, 10));
    EXPECT_EQ(contents, "");
    EXPECT_EQ(Names(), (std::vector<std::string>{"seen"})) << "no temporary left behind";
}

TEST_F(CacheFile, AFileLargerThanAskedIsNotRead) {
    // The limit is inclusive: 101 bytes are refused at 100 and read at 101.
    ASSERT_TRUE(afx::WriteCacheFile(kFolder, "seen", std::string(101, 'x')));
    std::string contents;
    EXPECT_FALSE(afx::ReadCacheFile(kFolder, "seen", contents, 100));
    EXPECT_TRUE(contents.empty());
    EXPECT_TRUE(afx::ReadCacheFile(kFolder, "seen", contents, 101));
}

TEST_F(CacheFile, AFolderInTheFilesPlaceIsNoFile) {
    // The name is taken by a directory, so the write cannot put its file there. The "seen" listed
    // at the end is that directory.
    fs::create_directories(Folder() / "seen");
    EXPECT_EQ(Read("seen"), "");
    EXPECT_FALSE(afx::WriteCacheFile(kFolder, "seen", "x"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"seen"})) << "the temporary went";
}

// A reader never sees half of a write, however the writers interleave.
TEST_F(CacheFile, ConcurrentWritersAndAReaderSeeWholeFiles) {
    // The two texts differ in letter and length, so a mixture or a cut-off text equals neither.
    // Both are below the reader's limit of 1048576 bytes.
    const std::string a(200000, 'a');
    const std::string b(150000, 'b');
    ASSERT_TRUE(afx::WriteCacheFile(kFolder, "seen", a));
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done) {
            std::string contents;
            // A failed read does not count as torn; only a successful one with foreign contents
            // does.
            if (afx::ReadCacheFile(kFolder, "seen", contents, 1 << 20) && contents != a &&
                contents != b)
                ++torn;
        }
    });
    std::vector<std::thread> writers;
    std::atomic<int> failed{0};
    for (int w = 0; w < 3; ++w)
        writers.emplace_back([&, w] {
            // The parity makes neighbouring writers alternate in opposite step: writer 0 starts
            // with b, writer 1 with a. Together the three make 60 writes.
            for (int i = 0; i < 20; ++i)
                if (!afx::WriteCacheFile(kFolder, "seen", (w + i) % 2 ? a : b))
                    ++failed;
        });
    for (std::thread& writer : writers)
        writer.join();
    // Set only after the writers are joined, so the reader keeps reading through all the writes.
    done = true;
    reader.join();
    EXPECT_EQ(torn, 0);
#ifndef _WIN32
    EXPECT_EQ(failed, 0);
#else
    // Windows refuses a replace while a reader holds the file open without delete
    // sharing; the program has one writer at a time. What was written is whole.
#endif
    EXPECT_EQ(Names(), (std::vector<std::string>{"seen"}));
}

#ifndef _WIN32
TEST_F(CacheFile, TheFolderAndTheFileAreTheUsersAlone) {
    // With a umask of 0 nothing is masked off, so the permissions checked below are those the
    // write itself asked for. The old mask is restored before the first ASSERT, which would leave
    // the function on failure.
    const mode_t before = ::umask(0);
    const bool written = afx::WriteCacheFile(kFolder, "seen", "x");
    ::umask(before);
    ASSERT_TRUE(written);
    EXPECT_EQ(fs::status(Folder()).permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(Folder() / "seen").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
}

// A link in the file's place (another user's trick, or a mistake) is replaced,
// never written through, and never read.
TEST_F(CacheFile, ALinkInTheFilesPlaceIsReplacedNotFollowed) {
    fs::create_directories(Folder());
    // Beside the cache folder but inside the test's home, so TearDown removes it too.
    const fs::path outside = m_home / "elsewhere";
    std::ofstream(outside) << "keep me";
    fs::create_symlink(outside, Folder() / "seen");
    EXPECT_EQ(Read("seen"), "") << "a link is no file of the cache";
    ASSERT_TRUE(afx::WriteCacheFile(kFolder, "seen", "mine"));
    EXPECT_FALSE(fs::is_symlink(Folder() / "seen"));
    EXPECT_EQ(Read("seen"), "mine");
    // The link's target must still hold its old text, which shows that the write did not go
    // through the link.
    std::ifstream in(outside);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "keep me");
}

// A relative XDG_CACHE_HOME is none (the XDG rules): ~/.cache holds the folder.
TEST_F(CacheFile, ARelativeCacheHomeFallsBackToTheHomesCache) {
    // Copied into a string, since the pointer from getenv need not stay valid once setenv changes
    // the variable.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("XDG_CACHE_HOME", "relative/cache", 1);
    ::setenv("HOME", m_home.string().c_str(), 1);
    // HOME points at the test's folder for this one call and is put back before any assertion can
    // return.
    const bool written = afx::WriteCacheFile(kFolder, "seen", "x");
    ::setenv("HOME", home.c_str(), 1);
    ASSERT_TRUE(written);
    EXPECT_TRUE(fs::exists(m_home / ".cache" / kFolder / "seen"));
    // A relative path would have been resolved against the working directory, so nothing may have
    // appeared there.
    EXPECT_FALSE(fs::exists(fs::path("relative")));
}
#endif

} // namespace
