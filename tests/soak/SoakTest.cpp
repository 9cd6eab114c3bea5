// Soak: many complete checks of the main window (the real POP3 client and check
// cycle; recording fakes for tray, timers, pauses, boxes and sound) against the
// private Dovecot of tests/fixtures/with-dovecot.sh, in one process. Resident
// memory and open descriptors are sampled ten times along the way and must stay
// flat after the first sample. MOBRIK_SOAK_CHECKS sets the number of checks
// (tools/soak.sh: 10,000; the test run: 500).
#include "tests/checkcycle/CheckCycleSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include "framework/win32/Win32.h" // after the framework's headers

#include <psapi.h>

#include <cstdint>
#else
#include <malloc.h>
#endif

using namespace checkcycle_test;

// What the soak samples of its own process.
namespace soak {

struct Sample {
    long long residentKb = -1; // resident memory; -1 where it cannot be read
    int openHandles = -1;      // open file descriptors (Windows: handles); -1 likewise
    long long heapBytes = -1;  // bytes allocated and not freed (glibc); -1 likewise
};

#ifdef _WIN32
Sample TakeSample() {
    Sample sample;
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory))
        sample.residentKb = static_cast<long long>(memory.WorkingSetSize / 1024);
    DWORD handles = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &handles) && handles > 0) {
        sample.openHandles = static_cast<int>(handles);
    } else if (const HANDLE probe = CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
        // Wine counts no handles; it numbers a new one from the lowest free slot, so
        // that number grows with every handle left open.
        sample.openHandles = static_cast<int>(reinterpret_cast<std::uintptr_t>(probe) / 4);
        CloseHandle(probe);
    }
    return sample;
}
#else
Sample TakeSample() {
    Sample sample;
#if defined(__GLIBC__)
    sample.heapBytes = static_cast<long long>(mallinfo2().uordblks);
#endif
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            sample.residentKb = std::stoll(line.substr(6));
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    sample.openHandles = count - 1; // the directory being listed
    return sample;
}
#endif

} // namespace soak
namespace fs = std::filesystem;

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A few pages of the allocator's own growth are no leak: a leak of even one
// small block per check grows by more than this over the run.
constexpr long long kResidentToleranceKb = 1024;
// The allocator's count of bytes in use is exact: it may move by the length of a
// text or two, not by a block per check.
constexpr long long kHeapToleranceBytes = 4 * 1024;
constexpr int kDeliverEvery = 100;      // checks between two new messages
constexpr int kWrongPasswordEvery = 50; // checks between two failed logins

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizer = true; // its quarantine keeps freed memory resident
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitizer = true;
#else
constexpr bool kSanitizer = false;
#endif
#else
constexpr bool kSanitizer = false;
#endif

class Soak : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        std::string maildir = Env("MOBRIK_DOVECOT_MAILDIR");
        ASSERT_FALSE(Env("MOBRIK_DOVECOT_PORT").empty() || maildir.empty())
            << "run under tests/fixtures/with-dovecot.sh";
#ifdef _WIN32
        maildir = "Z:" + maildir; // Wine shows the Unix root as drive Z:
#endif
        m_maildir = fs::path(maildir);
        for (const char* folder : {"new", "cur"})
            for (const auto& entry : fs::directory_iterator(m_maildir / folder))
                fs::remove(entry.path());
    }

    void Deliver(int serial) {
        const std::string name = "1700000200." + std::to_string(serial) + ".mobrik-soak";
        {
            std::ofstream message(m_maildir / "tmp" / name, std::ios::binary);
            message << "From: sender@example.org\r\nSubject: soak " << serial
                    << "\r\n\r\nHello.\r\n";
        }
        fs::rename(m_maildir / "tmp" / name, m_maildir / "new" / name);
    }

    // What the fakes keep of one check, dropped so that only the program grows.
    static void ForgetRecords() {
        fake::Events().clear();
        fake::Shell().calls.clear();
        fake::Sounds().played.clear();
        fake::Notifications().shown.clear();
        fake::MessageBoxes().shown.clear();
    }

    fs::path m_maildir;
};

TEST_F(Soak, ManyChecksKeepMemoryAndDescriptorsFlat) {
    const int checks = std::max(10, std::atoi(Env("MOBRIK_SOAK_CHECKS").c_str()) > 0
                                        ? std::atoi(Env("MOBRIK_SOAK_CHECKS").c_str())
                                        : 500);
    const int every = checks / 10;
    const std::string host = Env("MOBRIK_DOVECOT_HOST");
    const int port = std::atoi(Env("MOBRIK_DOVECOT_PORT").c_str());
    const std::string user = Env("MOBRIK_DOVECOT_USER");
    const std::string password = Env("MOBRIK_DOVECOT_PASSWORD");

    int delivered = 0;
    int wrong = 0;
    std::vector<std::string> mistakes;
    std::vector<soak::Sample> samples;
    const auto start = std::chrono::steady_clock::now();
    for (int check = 1; check <= checks; ++check) {
        if (check % kDeliverEvery == 1)
            Deliver(++delivered);
        const bool failing = check % kWrongPasswordEvery == 0;
        Cycle().Arm(host.c_str(), port, user.c_str(),
                    failing ? "not the password" : password.c_str(), 1, app::kFirstCheckDelayMs);
        Check();
        const int want = delivered; // a refused login keeps the reference
        const std::size_t boxes = fake::MessageBoxes().shown.size();
        if (Cycle().m_nLastCount != want || boxes != (failing ? 1u : 0u)) {
            ++wrong;
            if (mistakes.size() < 5)
                mistakes.push_back("check " + std::to_string(check) + ": count " +
                                   std::to_string(Cycle().m_nLastCount) + " instead of " +
                                   std::to_string(want) + ", " + std::to_string(boxes) + " boxes");
        }
        ForgetRecords();
        if (check % every == 0)
            samples.push_back(soak::TakeSample());
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::cout << checks << " checks in " << seconds << " s (" << checks / seconds << " a second); "
              << delivered << " messages delivered, " << checks / kWrongPasswordEvery
              << " logins refused\n";
    for (std::size_t i = 0; i < samples.size(); ++i)
        std::cout << "after " << (i + 1) * static_cast<std::size_t>(every) << " checks: resident "
                  << samples[i].residentKb << " kB, heap in use " << samples[i].heapBytes
                  << " bytes, open handles " << samples[i].openHandles << "\n";
    std::cout << std::flush;

    EXPECT_EQ(wrong, 0) << ::testing::PrintToString(mistakes);
    ASSERT_GE(samples.size(), 2u);
    const soak::Sample& first = samples.front(); // after the warm-up
    for (std::size_t i = 1; i < samples.size(); ++i) {
        SCOPED_TRACE("sample " + std::to_string(i + 1));
        EXPECT_EQ(samples[i].openHandles, first.openHandles);
        if (kSanitizer)
            continue;
        EXPECT_LE(samples[i].residentKb - first.residentKb, kResidentToleranceKb);
        if (first.heapBytes >= 0) {
            EXPECT_LE(samples[i].heapBytes - first.heapBytes, kHeapToleranceBytes);
        }
    }
    if (kSanitizer)
        std::cout << "(memory not judged under AddressSanitizer: its quarantine keeps "
                     "freed blocks; LeakSanitizer checks at exit)\n";
}

} // namespace
