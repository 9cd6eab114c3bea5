// Every input kept for the fuzz targets, run through their checks in every build
// (also without clang's fuzzer and under Wine): the corpus seeded from a real
// Dovecot's replies, and each input a fuzzer once found failing (regressions/).
#include "tests/fuzz/FuzzChecks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path FuzzFolder() {
#ifdef _WIN32
    return fs::path(std::string("Z:") + MOBRIK_FUZZ_DIR); // Wine shows the Unix root as Z:
#else
    return fs::path(MOBRIK_FUZZ_DIR);
#endif
}

std::vector<std::uint8_t> ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs every file of corpus/<target>/ and regressions/<target>/; the number run.
int Replay(const std::string& target, void (*check)(const std::uint8_t*, std::size_t)) {
    int count = 0;
    for (const char* kind : {"corpus", "regressions"}) {
        const fs::path folder = FuzzFolder() / kind / target;
        if (!fs::is_directory(folder))
            continue;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (!entry.is_regular_file())
                continue;
            const std::vector<std::uint8_t> bytes = ReadBytes(entry.path());
            ++count;
            try {
                check(bytes.data(), bytes.size());
            } catch (const fuzz::Failure& failure) {
                ADD_FAILURE() << entry.path().string() << ": " << failure.what();
            }
        }
    }
    return count;
}

TEST(FuzzCorpus, Pop3RepliesGiveTheModelsResults) {
    EXPECT_GE(Replay("pop3_replies", fuzz::CheckPop3Replies), 10) << "the seed corpus is there";
}

TEST(FuzzCorpus, HeadersComeOutSafeToShow) {
    EXPECT_GE(Replay("mail_header", fuzz::CheckMailHeader), 10) << "the seed corpus is there";
}

TEST(FuzzCorpus, WholeNumbersReadAsTheRuleSays) {
    EXPECT_GE(Replay("whole_number", fuzz::CheckWholeNumber), 10) << "the seed corpus is there";
}

} // namespace
