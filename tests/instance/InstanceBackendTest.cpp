// The one-running-copy backend for real, between processes of this program: a
// serving child claims, opens a window and listens as the program does; other
// children claim, send requests and wait, as later starts do. The copy's name is
// this run's own, so that nothing else running on the machine takes part.
#include "framework/Instance.h"
#include "framework/Wnd.h"
#include "tests/faults/RunSelf.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <iostream>
#include <string>
#include <thread>

#ifdef _WIN32
#include "framework/win32/Win32.h"
#else
#include <QApplication>
#include <unistd.h>
#endif

using namespace afx;
using faults_test::ChildRun;
using faults_test::RunSelf;

namespace {

using Clock = std::chrono::steady_clock;

constexpr UINT kRequestMessage = WM_USER + 13;
constexpr int kServeLimitMs = 20000;

// Exit codes of a child that claims.
constexpr int kFirst = 10;
constexpr int kRunning = 11;
constexpr int kUnknown = 12;

int CodeOf(InstanceClaim claim) {
    switch (claim) {
    case InstanceClaim::First:
        return kFirst;
    case InstanceClaim::Running:
        return kRunning;
    default:
        return kUnknown;
    }
}

std::string g_name;

// The serving child's window: prints each request; the exit request ends the run.
class ServingWindow : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != kRequestMessage)
            return CWnd::WindowProc(message, wParam, lParam);
        std::cout << "request " << wParam << std::endl;
        if (wParam == INSTANCE_EXIT)
            ended = true;
        return 0;
    }
    bool ended = false;
};

// Handles the window's messages until it has ended or the limit has passed.
void Pump(const ServingWindow& window) {
    const auto limit = Clock::now() + std::chrono::milliseconds(kServeLimitMs);
    while (!window.ended && Clock::now() < limit) {
#ifdef _WIN32
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
#else
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
#endif
    }
}

int Serve() {
#ifndef _WIN32
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "instance_backend_test";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
#endif
    const InstanceClaim claim = ClaimInstance(g_name.c_str());
    if (claim != InstanceClaim::First)
        return CodeOf(claim);
    ServingWindow window;
    if (!window.CreateEx("instance test") ||
        !ListenForInstanceRequests(g_name.c_str(), window.m_hWnd, kRequestMessage))
        return 2;
    std::cout << "listening" << std::endl;
    Pump(window);
    return window.ended ? 0 : 3;
}

int Child(const std::string& role, const std::string& argument) {
    if (role == "serve")
        return Serve();
    if (role == "claim")
        return CodeOf(ClaimInstance(g_name.c_str()));
    if (role == "claim-and-vanish") {
        // Ends without any clean-up, as a crash would.
        const int code = CodeOf(ClaimInstance(g_name.c_str()));
        std::fflush(nullptr);
        std::_Exit(code);
    }
    if (role == "send") { // REQUEST[/TIMEOUT_MS]
        const auto slash = argument.find('/');
        const DWORD timeout = slash == std::string::npos
                                  ? 3000u
                                  : static_cast<DWORD>(std::stoul(argument.substr(slash + 1)));
        return SendInstanceRequest(g_name.c_str(), std::stoul(argument.substr(0, slash)), timeout)
                   ? 0
                   : 1;
    }
    if (role == "wait")
        return WaitForNoInstance(g_name.c_str(), static_cast<DWORD>(std::stoul(argument))) ? 0 : 1;
#ifndef _WIN32
    if (role == "claim-in") {
        // XDG_RUNTIME_DIR=argument, or unset with the temporary folder there.
        if (argument.rfind("unset:", 0) == 0) {
            ::unsetenv("XDG_RUNTIME_DIR");
            ::setenv("TMPDIR", argument.substr(6).c_str(), 1);
        } else {
            ::setenv("XDG_RUNTIME_DIR", argument.c_str(), 1);
        }
        return CodeOf(ClaimInstance(g_name.c_str()));
    }
#endif
    return 99;
}

ChildRun RunChild(const std::string& role, const std::string& argument = "") {
    return RunSelf({"--name=" + g_name, "--child=" + role + ":" + argument});
}

// The serving child's own lines, without what the toolkit may say.
std::string Requests(const std::string& output) {
    std::string lines;
    std::size_t start = 0;
    while (start < output.size()) {
        const std::size_t end = output.find('\n', start);
        std::string line = output.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == "listening" || line.rfind("request ", 0) == 0)
            lines += line + '\n';
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

bool Runs() {
    return !WaitForNoInstance(g_name.c_str(), 0);
}

// A serving child in the background, and once it listens.
struct Server {
    std::future<ChildRun> run = std::async(std::launch::async, [] { return RunChild("serve"); });
    Server() {
        const auto limit = Clock::now() + std::chrono::seconds(30);
        while (!Runs() && Clock::now() < limit &&
               run.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        }
    }
};

TEST(InstanceBackend, ALaterStartFindsTheRunningCopyAndHandsItsRequestsOver) {
    ASSERT_FALSE(Runs()) << "a copy of this run's name runs already";
    Server server;
    ASSERT_TRUE(Runs()) << "the serving child never claimed";

    EXPECT_EQ(RunChild("claim").exitCode, kRunning) << "a second claim while the copy runs";
    // Sent at once: the request waits until the copy listens.
    EXPECT_EQ(RunChild("send", "1").exitCode, 0) << "the show request was not taken";
    EXPECT_EQ(RunChild("send", "7").exitCode, 1) << "an unknown request is not taken";
    EXPECT_EQ(RunChild("wait", "300").exitCode, 1) << "the copy still runs";
    const auto sent = Clock::now();
    EXPECT_EQ(RunChild("send", "2").exitCode, 0) << "the exit request was not taken";
    EXPECT_TRUE(WaitForNoInstance(g_name.c_str(), 10000)) << "the copy did not end";
    EXPECT_LT(Clock::now() - sent, std::chrono::seconds(8));

    const ChildRun served = server.run.get();
    EXPECT_EQ(served.exitCode, 0) << served.ending << "\n" << served.output;
    EXPECT_EQ(Requests(served.output), "listening\nrequest 1\nrequest 2\n")
        << "exactly what was taken";

    EXPECT_EQ(RunChild("send", "1/300").exitCode, 1)
        << "with no copy running nothing takes a request";
    EXPECT_EQ(RunChild("wait", "5000").exitCode, 0);
}

// Whatever a copy leaves when it vanishes (on Linux its socket file) does not keep
// the next start from being the first, nor from listening.
TEST(InstanceBackend, ACopyThatVanishedLeavesNothingInTheWay) {
    ASSERT_FALSE(Runs());
    EXPECT_EQ(RunChild("claim-and-vanish").exitCode, kFirst);
    EXPECT_EQ(RunChild("claim").exitCode, kFirst);
    {
        Server server;
        ASSERT_TRUE(Runs());
        EXPECT_EQ(RunChild("send", "1").exitCode, 0);
        EXPECT_EQ(RunChild("send", "2").exitCode, 0);
        EXPECT_EQ(server.run.get().exitCode, 0);
    }
    EXPECT_EQ(RunChild("claim").exitCode, kFirst);
}

#ifndef _WIN32
// The runtime folder must be the user's alone; without one, a folder of the user's
// own in the temporary folder is made, mode 0700.
TEST(InstanceBackend, TheFolderIsTheUsersAlone) {
    const auto base =
        std::filesystem::temp_directory_path() / ("instance-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(base / "open");
    std::filesystem::permissions(base / "open", std::filesystem::perms(0755));
    std::filesystem::create_directories(base / "private");
    std::filesystem::permissions(base / "private", std::filesystem::perms(0700));
    std::filesystem::create_directories(base / "tmp");

    EXPECT_EQ(RunChild("claim-in", (base / "open").string()).exitCode, kUnknown)
        << "a runtime folder others may enter";
    EXPECT_EQ(RunChild("claim-in", (base / "private").string()).exitCode, kFirst);
    EXPECT_EQ(RunChild("claim-in", "unset:" + (base / "tmp").string()).exitCode, kFirst);
    const auto own = base / "tmp" / ("mobrik-" + std::to_string(::getuid()));
    ASSERT_TRUE(std::filesystem::is_directory(own));
    EXPECT_EQ(std::filesystem::status(own).permissions(), std::filesystem::perms(0700));
    // One made by someone else's hand, open to others, is not used.
    std::filesystem::permissions(own, std::filesystem::perms(0777));
    EXPECT_EQ(RunChild("claim-in", "unset:" + (base / "tmp").string()).exitCode, kUnknown);
    std::filesystem::remove_all(base);
}
#endif

} // namespace

int main(int argc, char** argv) {
    std::string role;
    std::string argument;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--name=", 0) == 0)
            g_name = arg.substr(7);
        if (arg.rfind("--child=", 0) == 0) {
            const std::string request = arg.substr(8);
            const auto colon = request.find(':');
            role = request.substr(0, colon);
            argument = colon == std::string::npos ? "" : request.substr(colon + 1);
        }
    }
    if (!role.empty())
        return Child(role, argument);
    g_name = "instance-test-" +
             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
