// Why a connection fails, Abort from another thread, and the name lookups' sharing,
// on real sockets inside in-private-names.sh (its names, routes and name server).
// Threads are counted in /proc/self/task, under Wine by the system's snapshot.
#include "framework/Socket.h"
#include "mailcheck/Pop3Client.h"
#include "tests/pop3/Pop3ClientTestAccess.h"

#include "tests/pop3/ScriptedServer.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
// after windows.h
#include <tlhelp32.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace afx;
using namespace pop3test;
using Clock = std::chrono::steady_clock;

namespace {

// Abort's promise is 100 ms; the rest is room for a loaded machine, ASan and Wine.
constexpr long long kAbortBoundMs = 250;
// A failure the system reports at once (no deadline involved).
constexpr long long kPromptMs = 2000;

using Probe = mailcheck::Pop3ClientTestAccess;

long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

class InPrivateNames : public ::testing::Test {
protected:
    void SetUp() override {
        const char* inside = std::getenv("MOBRIK_PRIVATE_NAMES");
        ASSERT_TRUE(inside && std::string(inside) == "1")
            << "run inside tests/pop3/in-private-names.sh (ctest does)";
        ASSERT_TRUE(AfxSocketInit());
    }
};

// The names the private name server was asked for, one a line.
std::vector<std::string> NamesAsked() {
    std::string path = std::getenv("MOBRIK_DNS_LOG");
#ifdef _WIN32
    path = "Z:" + path; // Wine's drive for the Unix root
#endif
    std::ifstream log(path);
    std::vector<std::string> names;
    for (std::string line; std::getline(log, line);)
        names.push_back(line);
    return names;
}

long long TimesAsked(const std::string& name) {
    const auto names = NamesAsked();
    return std::count(names.begin(), names.end(), name);
}

struct ReasonCase {
    const char* name;
    std::string host;
    int port;
    int stepMs;
    ConnectFailure failure;
};

TEST_F(InPrivateNames, EachFailureSaysWhy) {
    RefusingPort refusing;
    StalledPort stalled;
    const std::vector<ReasonCase> cases = {
        {"no such name", "nosuch.mobrik.test", 110, 15000, ConnectFailure::NameNotFound},
        {"a label too long to ask for", std::string(64, 'x') + ".invalid", 110, 15000,
         ConnectFailure::NameNotFound},
        {"the name server does not answer", "hang-reasons.mobrik.test", 110, 400,
         ConnectFailure::NameNotFound},
        // The name is found in the hosts file: the failure is the port's.
        {"refused", "pop.mobrik.test", refusing.Port(), 15000, ConnectFailure::Refused},
        {"network unreachable", "192.0.2.1", 110, 15000, ConnectFailure::Unreachable},
        {"host unreachable", "10.99.0.1", 110, 15000, ConnectFailure::Unreachable},
        {"no answer to the attempt", "127.0.0.1", stalled.Port(), 400, ConnectFailure::TimedOut},
    };
    for (const ReasonCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.failure == ConnectFailure::TimedOut && !stalled.Works()) {
            std::fprintf(stderr, "left out: this system answers attempts beyond a full backlog\n");
            continue;
        }
        const long long bound = c.stepMs < 15000 ? c.stepMs + 1500 : kPromptMs;
        {
            CSocket socket;
            socket.SetTimeout(c.stepMs);
            ASSERT_TRUE(socket.Create());
            const auto start = Clock::now();
            EXPECT_FALSE(socket.Connect(c.host.c_str(), static_cast<UINT>(c.port)));
            EXPECT_LT(MsSince(start), bound);
            EXPECT_EQ(socket.GetConnectFailure(), c.failure);
        }
        Probe client;
        client.SetStepTimeout(c.stepMs);
        client.SetServer(c.host.c_str(), c.port);
        EXPECT_EQ(client.Connect(), FALSE);
        EXPECT_EQ(client.GetFailure(), mailcheck::Pop3Failure::ConnectFailed);
        EXPECT_EQ(client.GetConnectFailure(), c.failure);
    }
    // And one that works: the reason is cleared.
    ScriptedServer server({Say("+OK\r\n")});
    CSocket socket;
    ASSERT_TRUE(socket.Create());
    ASSERT_TRUE(socket.Connect("pop.mobrik.test", static_cast<UINT>(server.Port())));
    EXPECT_EQ(socket.GetConnectFailure(), ConnectFailure::None);
}

// The audit's case: a dotted address with text after it reached the address. Here
// the port refuses: reaching it would say so, instead of the name's failure.
TEST_F(InPrivateNames, ADottedAddressTakesNothingAfterIt) {
    RefusingPort refusing;
    const std::string port = std::to_string(refusing.Port());
    for (const char* host : {"127.0.0.1 <b>X</b>", "127.0.0.1x", "127.0.0.1\n"}) {
        SCOPED_TRACE(host);
        CSocket socket;
        ASSERT_TRUE(socket.Create());
        EXPECT_FALSE(socket.Connect(host, static_cast<UINT>(refusing.Port())));
        EXPECT_EQ(socket.GetConnectFailure(), ConnectFailure::NameNotFound);
    }
    for (const std::string& field : {"127.0.0.1 <b>X</b>:" + port, "127.0.0.1\t:" + port}) {
        SCOPED_TRACE(field);
        Probe client;
        client.SetServer(field.c_str(), 110);
        client.SetCredentials("u", "p");
        EXPECT_EQ(client.Connect(), FALSE);
        EXPECT_EQ(client.GetFailure(), mailcheck::Pop3Failure::NoServer);
    }
}

// Runs `blocked` (which must fail) on this thread and aborts from another after a
// moment: the failure comes within the bound of the abort.
void ExpectAbortEnds(const std::function<bool()>& blocked, const std::function<void()>& abort) {
    Clock::time_point aborted{};
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        aborted = Clock::now();
        abort();
    });
    const bool succeeded = blocked();
    const auto ended = Clock::now();
    other.join();
    EXPECT_FALSE(succeeded);
    ASSERT_NE(aborted, Clock::time_point{}) << "ended before the abort came";
    ASSERT_GE(ended, aborted) << "ended before the abort came";
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(ended - aborted);
    std::printf("the wait ended %lld ms after the abort\n", static_cast<long long>(took.count()));
    EXPECT_LT(took.count(), kAbortBoundMs);
}

// After an abort every call of the client fails at once, nothing sent.
void ExpectEverythingFailsAtOnce(Probe& client) {
    const auto start = Clock::now();
    EXPECT_EQ(client.Connect(), FALSE);
    EXPECT_EQ(client.GetFailure(), mailcheck::Pop3Failure::ConnectFailed);
    EXPECT_EQ(client.GetConnectFailure(), ConnectFailure::Aborted);
    EXPECT_EQ(client.Stat(), -1);
    EXPECT_EQ(client.Quit(), TRUE); // not logged in: nothing to say
    EXPECT_LT(MsSince(start), kAbortBoundMs);
}

TEST_F(InPrivateNames, AbortEndsEachWaitOfTheClient) {
    StalledPort stalled;
    struct Phase {
        const char* name;
        std::vector<Action> script; // the server's, if any
        std::string server;         // with PORT for the scripted server's port
        int port;
        bool loggedInFirst; // the wait is STAT's reply
    };
    const std::vector<Phase> phases = {
        {"name lookup", {}, "hang-abort.mobrik.test", 110, false},
        {"connection attempt", {}, "127.0.0.1", stalled.Port(), false},
        {"TLS handshake", {Silence()}, "pop3s://127.0.0.1:PORT", 0, false},
        {"greeting", {Silence()}, "127.0.0.1:PORT", 0, false},
        {"reply to PASS",
         {Say("+OK\r\n"), Hear(), Say("+OK\r\n"), Hear(), Silence()},
         "127.0.0.1:PORT",
         0,
         false},
        {"reply to STAT",
         {Say("+OK\r\n"), Hear(), Say("+OK\r\n"), Hear(), Say("+OK\r\n"), Hear(), Silence()},
         "127.0.0.1:PORT",
         0,
         true},
    };
    for (const Phase& phase : phases) {
        SCOPED_TRACE(phase.name);
        if (phase.port == stalled.Port() && !stalled.Works()) {
            std::fprintf(stderr, "left out: this system answers attempts beyond a full backlog\n");
            continue;
        }
        std::unique_ptr<ScriptedServer> server;
        std::string field = phase.server;
        if (!phase.script.empty()) {
            server = std::make_unique<ScriptedServer>(phase.script);
            field.replace(field.find("PORT"), 4, std::to_string(server->Port()));
        }
        Probe client; // the real step of 15 s: only the abort can end it in time
        client.SetServer(field.c_str(), phase.port);
        client.SetCredentials("u", "p");
        if (phase.loggedInFirst) {
            ASSERT_EQ(client.Connect(), TRUE);
            ExpectAbortEnds([&] { return client.Stat() >= 0; }, [&] { client.Abort(); });
            EXPECT_EQ(client.GetFailure(), mailcheck::Pop3Failure::SocketError);
            // Logged in still, but QUIT is not sent: it fails at once.
            const auto start = Clock::now();
            EXPECT_EQ(client.Quit(), FALSE);
            EXPECT_LT(MsSince(start), kAbortBoundMs);
        } else {
            ExpectAbortEnds([&] { return client.Connect() != FALSE; }, [&] { client.Abort(); });
        }
        ExpectEverythingFailsAtOnce(client);
    }
}

TEST_F(InPrivateNames, AnAbortedSocketFailsUntilItIsCreatedAgain) {
    ScriptedServer server({Silence()});
    ScriptedServer later({Say("+OK\r\n")});
    CSocket socket;
    ASSERT_TRUE(socket.Create());
    ASSERT_TRUE(socket.Connect("127.0.0.1", static_cast<UINT>(server.Port())));
    char byte = 0;
    socket.StartDeadline();
    ExpectAbortEnds([&] { return socket.Receive(&byte, 1) > 0; }, [&] { socket.Abort(); });
    const auto start = Clock::now();
    EXPECT_EQ(socket.Send("x", 1), SOCKET_ERROR);
    EXPECT_EQ(socket.Receive(&byte, 1), SOCKET_ERROR);
    EXPECT_LT(MsSince(start), kAbortBoundMs);
    socket.Close();
    // A new life of the socket is not aborted.
    ASSERT_TRUE(socket.Create());
    ASSERT_TRUE(socket.Connect("127.0.0.1", static_cast<UINT>(later.Port())));
    char greeting[8] = {};
    EXPECT_GT(socket.Receive(greeting, sizeof greeting), 0);
}

// An abort that comes after the owner closed must not reach the descriptor, which
// the system may have given to another socket meanwhile.
TEST_F(InPrivateNames, AnAbortAfterCloseTouchesNoOtherSocket) {
    ScriptedServer first({Say("+OK\r\n")});
    ScriptedServer second({Pause(300), Say("+OK second\r\n")});
    CSocket closed;
    ASSERT_TRUE(closed.Create());
    ASSERT_TRUE(closed.Connect("127.0.0.1", static_cast<UINT>(first.Port())));
    closed.Close();
    CSocket reused; // most likely on the descriptors just freed
    ASSERT_TRUE(reused.Create());
    ASSERT_TRUE(reused.Connect("127.0.0.1", static_cast<UINT>(second.Port())));
    closed.Abort();
    reused.StartDeadline();
    char reply[16] = {};
    EXPECT_GT(reused.Receive(reply, sizeof reply), 0);
    EXPECT_EQ(reused.GetConnectFailure(), ConnectFailure::None);
}

// A lookup still running when its Connect gave up is the one the next Connect to
// that name waits for: the name server is asked once, and the answer serves both.
TEST_F(InPrivateNames, AConnectTakesTheAnswerOfTheLookupStillRunning) {
    const std::string name = "slow-shared.mobrik.test";
    ScriptedServer server({Say("+OK\r\n")});
    CSocket hasty;
    hasty.SetTimeout(200);
    ASSERT_TRUE(hasty.Create());
    EXPECT_FALSE(hasty.Connect(name.c_str(), static_cast<UINT>(server.Port())));
    EXPECT_EQ(hasty.GetConnectFailure(), ConnectFailure::NameNotFound);
    CSocket patient;
    ASSERT_TRUE(patient.Create());
    const auto start = Clock::now();
    EXPECT_TRUE(patient.Connect(name.c_str(), static_cast<UINT>(server.Port())));
    // The server answers a second after the first question: the patient one waited
    // for that answer, not a second of its own.
    EXPECT_LT(MsSince(start), 1000 + 500);
    EXPECT_EQ(TimesAsked(name), 1);
}

long long Threads() {
#ifdef _WIN32
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    long long count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (::BOOL more = ::Thread32First(snapshot, &entry); more;
         more = ::Thread32Next(snapshot, &entry))
        count += entry.th32OwnerProcessID == ::GetCurrentProcessId() ? 1 : 0;
    ::CloseHandle(snapshot);
    return count;
#else
    namespace fs = std::filesystem;
    return std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator{});
#endif
}

TEST_F(InPrivateNames, LookupsThatTimeOutLeaveOneThread) {
    const long long before = Threads();
    for (int i = 0; i < 200; ++i) {
        CSocket socket;
        socket.SetTimeout(5);
        ASSERT_TRUE(socket.Create());
        EXPECT_FALSE(socket.Connect("hang-many.mobrik.test", 110));
        EXPECT_EQ(socket.GetConnectFailure(), ConnectFailure::NameNotFound);
    }
    EXPECT_LE(Threads(), before + 1);
    EXPECT_EQ(TimesAsked("hang-many.mobrik.test"), 1);
}

} // namespace
