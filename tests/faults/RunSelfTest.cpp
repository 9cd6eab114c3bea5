// RunSelf: how a child ended, what it wrote to either stream, and that children run
// side by side each end with their own child.
#include "tests/faults/RunSelf.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#endif

using namespace faults_test;

namespace {

using Clock = std::chrono::steady_clock;

// A holding child waits this long at most for its marker file.
constexpr int kHoldMs = 10000;

// What a child does, chosen by --child=WHAT[:ARGUMENT].
int Child(const std::string& what, const std::string& argument) {
    if (what == "streams") {
        std::cout << "to stdout" << std::endl;
        std::cerr << "to stderr" << std::endl;
        return 0;
    }
    if (what == "exit")
        return std::atoi(argument.c_str());
    if (what == "die") {
#ifdef _WIN32
        ::RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
#else
        std::raise(SIGKILL);
#endif
        return 0;
    }
    if (what == "hold") { // until the marker exists
        const auto end = Clock::now() + std::chrono::milliseconds(kHoldMs);
        while (!std::filesystem::exists(argument) && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return 0;
    }
    return 99;
}

TEST(RunSelf, TellsHowTheChildEnded) {
    struct Case {
        const char* child;
        bool exitedNormally;
        int exitCode;
        const char* ending;
    };
    const Case cases[] = {
        {"--child=exit:0", true, 0, "exit code 0"},
        {"--child=exit:3", true, 3, "exit code 3"},
#ifdef _WIN32
        {"--child=die", false, static_cast<int>(0xC0000005u), "exception 0xC0000005"},
#else
        {"--child=die", false, -1, "signal 9 (Killed)"},
#endif
    };
    for (const Case& c : cases) {
        const ChildRun run = RunSelf({c.child});
        EXPECT_TRUE(run.started) << c.child << ": " << run.failure;
        EXPECT_EQ(run.failure, "") << c.child;
        EXPECT_EQ(run.exitCode, c.exitCode) << c.child;
        EXPECT_EQ(run.ending, c.ending) << c.child;
    }
}

TEST(RunSelf, ReadsBothStreams) {
    const ChildRun run = RunSelf({"--child=streams"});
    ASSERT_TRUE(run.started) << run.failure;
    EXPECT_NE(run.output.find("to stdout"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("to stderr"), std::string::npos) << run.output;
}

// Children that hold on until the marker appears, started side by side with children
// that end at once: a quick child's run must end with it, not when a holding child
// that was handed the quick one's pipe lets go.
TEST(RunSelf, ARunEndsWithItsOwnChildWhileOthersRun) {
    const auto marker =
        std::filesystem::temp_directory_path() /
        ("runself-marker-" + std::to_string(Clock::now().time_since_epoch().count()));
    constexpr int kPairs = 8;
    std::vector<long long> quickMs(kPairs, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kPairs; ++i) {
        threads.emplace_back([&marker] { RunSelf({"--child=hold:" + marker.string()}); });
        threads.emplace_back([&quickMs, i] {
            const auto start = Clock::now();
            const ChildRun run = RunSelf({"--child=exit:0"});
            EXPECT_TRUE(run.started) << run.failure;
            quickMs[static_cast<std::size_t>(i)] =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        });
    }
    // The quick runs first; then the marker lets the holding children go.
    for (std::size_t i = 1; i < threads.size(); i += 2)
        threads[i].join();
    std::ofstream(marker.string()).put('x');
    for (std::size_t i = 0; i < threads.size(); i += 2)
        threads[i].join();
    std::filesystem::remove(marker);
    for (int i = 0; i < kPairs; ++i)
        EXPECT_LT(quickMs[static_cast<std::size_t>(i)], kHoldMs)
            << "quick run " << i << " ended only when a holding child did";
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--child=", 0) == 0) {
            const std::string request = arg.substr(8);
            const auto colon = request.find(':');
            return Child(request.substr(0, colon),
                         colon == std::string::npos ? "" : request.substr(colon + 1));
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
