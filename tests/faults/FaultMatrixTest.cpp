// The fault matrix: one whole check of the main window (on recording fakes, as in
// tests/checkcycle) against a scripted server that misbehaves at one of the five
// steps (greeting, USER, PASS, STAT, QUIT) in one of eight ways. Every cell runs in
// a process of its own, all side by side, with the socket's real bound
// (kSocketTimeoutMs): no cell may crash, wait beyond the bound, leave the count
// unset, skip QUIT, or leave the client's socket open.
#include "framework/Socket.h"
#include "tests/checkcycle/CheckCycleSupport.h"
#include "tests/faults/RunSelf.h"
#include "tests/pop3/ScriptedServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace afx;

using namespace checkcycle_test;
using namespace faults_test;
using namespace pop3test;

namespace {

using Clock = std::chrono::steady_clock;

enum Step { kGreeting, kUser, kPass, kStat, kQuit, kSteps };
enum Fault { kSilent, kErr, kClose, kReset, kSplit, kNul, kLong, kTrickle, kFaults };
constexpr const char* kStepNames[kSteps] = {"greeting", "USER", "PASS", "STAT", "QUIT"};
constexpr const char* kFaultNames[kFaults] = {"silent", "-ERR",     "closes", "resets",
                                              "split",  "NUL byte", "> 1024", "1 byte/s"};

// Cells are numbered step by step, each step's faults in a row.
std::size_t CellOf(Step step, Fault fault) {
    return static_cast<std::size_t>(step) * kFaults + static_cast<std::size_t>(fault);
}
Step StepOf(std::size_t cell) {
    return static_cast<Step>(cell / kFaults);
}
Fault FaultOf(std::size_t cell) {
    return static_cast<Fault>(cell % kFaults);
}

// The replies of a well-behaved server. Trickled at one byte a second, the greeting,
// PASS and QUIT replies outlast the bound; USER's and STAT's arrive within it.
const std::string kReplies[kSteps] = {"+OK Dovecot (Debian) ready.\r\n", "+OK\r\n",
                                      "+OK Logged in, welcome.\r\n", "+OK 3 1234\r\n",
                                      "+OK Logging out.\r\n"};
constexpr int kTrickleMs = 1000;
constexpr int kSplitPauseMs = 100;
// A reset that comes before the client has seen its connect made reaches it on every
// system (Socket Error), one that comes while it waits for a reply does not under
// Wine: the greeting's reset waits until the client waits for the greeting, as every
// later step's does after hearing the command.
constexpr int kResetPauseMs = 200;
constexpr long long kSlackMs = 2000;

const char* const kStepFailures[kSteps] = {"Server didn't connect", "Bad user name",
                                           "Invalid username/password combination",
                                           "STATus couldn't be retrieved", "Error while QUITting"};

// The server's side: well-behaved up to the step, the fault there, then well-behaved
// again where the connection still allows it.
Script ScriptFor(Step at, Fault fault) {
    Script script;
    for (int step = kGreeting; step < kSteps; ++step) {
        if (step > kGreeting)
            script.push_back(Hear());
        const std::string& reply = kReplies[step];
        if (step != at) {
            script.push_back(Say(reply));
            if (step == kStat) {
                script.push_back(Hear());
                script.push_back(Say("-ERR no UIDL here\r\n"));
            }
            continue;
        }
        switch (fault) {
        case kSilent:
            script.push_back(Silence());
            return script;
        case kErr:
            script.push_back(Say("-ERR fault injected\r\n"));
            break;
        case kClose:
            script.push_back(Hangup());
            return script;
        case kReset:
            if (step == kGreeting)
                script.push_back(Pause(kResetPauseMs));
            script.push_back(Reset());
            return script;
        case kSplit: { // three segments, the last one the LF alone
            const std::size_t cut = reply.size() / 3;
            const std::size_t lf = reply.size() - 1;
            script.push_back(Say(reply.substr(0, cut)));
            script.push_back(Pause(kSplitPauseMs));
            script.push_back(Say(reply.substr(cut, lf - cut)));
            script.push_back(Pause(kSplitPauseMs));
            script.push_back(Say(reply.substr(lf)));
            break;
        }
        case kNul: // what follows the NUL is no part of the reply
            script.push_back(Say(step == kStat ? std::string("+OK 3\0 9 -ERR\r\n", 15)
                                               : std::string("+OK\0-ERR 9\r\n", 12)));
            break;
        case kLong:
            script.push_back(
                Say((step == kStat ? "+OK 3 " : "+OK ") + std::string(2000, 'x') + "\r\n"));
            break;
        case kTrickle:
            script.push_back(Trickle(reply, kTrickleMs));
            break;
        case kFaults:
            break;
        }
        // A count brings UIDL, which this server does not offer: the count decides.
        if (step == kStat && !(at == kStat && fault == kErr)) {
            script.push_back(Hear());
            script.push_back(Say("-ERR no UIDL here\r\n"));
        }
    }
    return script;
}

// What a cell must end with.
struct Expected {
    int count;
    std::string box; // the error box's text, empty: no box
    bool quitHeard;  // the server received QUIT
    long long minMs; // the check takes at least this long (a bound is waited out) ...
    long long maxMs; // ... and at most this long
};

Expected ExpectedFor(Step at, Fault fault, bool resetReaches) {
    const long long bound = afx::kSocketTimeoutMs;
    const long long trickled = static_cast<long long>(kReplies[at].size() - 1) * kTrickleMs;
    enum { Ok, Failed, SocketError, Empty } verdict = Ok;
    long long waited = 0; // the step's own wait
    switch (fault) {
    case kSilent:
        verdict = SocketError;
        waited = bound;
        break;
    case kErr:
        verdict = Failed;
        break;
    case kClose:
        verdict = Empty;
        break;
    case kReset:
        verdict = resetReaches ? SocketError : Empty;
        break;
    case kTrickle:
        verdict = trickled < bound ? Ok : SocketError;
        waited = std::min(trickled, bound);
        break;
    default:
        break;
    }
    Expected want{3, "", true, waited, waited + kSlackMs};
    if (fault == kSplit)
        want.maxMs += 2 * kSplitPauseMs;
    if (fault == kReset && at != kQuit)
        want.quitHeard = false; // the server has gone, whatever the client sends
    if (at <= kPass) {
        if (verdict == Failed || verdict == SocketError) {
            want = {-1, verdict == Failed ? kStepFailures[at] : "Socket Error", false, want.minMs,
                    want.maxMs};
        } else if (verdict == Empty) {
            // Every later reply is empty, which no step takes for a failure; STAT finds
            // no digit.
            want.count = -1;
        }
    } else if (at == kStat) {
        if (verdict != Ok)
            want.count = -1;
        if (fault == kSilent) { // QUIT, too, goes unanswered
            want.minMs += bound;
            want.maxMs += bound;
        }
    }
    return want;
}

// What a cell ended with, as its process reports it.
struct Observed {
    ChildRun run;        // how its process started and ended
    std::string refused; // why earlier starts of its process failed
    bool reported = false;
    int count = 0;
    std::string box;
    bool quitHeard = false;
    long long checkMs = 0;
    long long closeMs = 0; // from the check's end until the server saw the client close
    int fdsBefore = 0;
    int fdsAfter = 0;
};

int OpenDescriptors() {
#ifdef _WIN32
    return 0; // no view of the process's handles: the server's view of the close stands
#else
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
#endif
}

long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

int g_cell = -1; // the cell this process runs (--cell=N), or the whole matrix

// One cell, in a process of its own: the main window on fakes checks once.
class FaultCell : public MainWindowTest {};

TEST_F(FaultCell, Run) {
    if (g_cell < 0)
        GTEST_SKIP() << "runs only as a cell of the fault matrix";
    const Step at = StepOf(static_cast<std::size_t>(g_cell));
    const Fault fault = FaultOf(static_cast<std::size_t>(g_cell));
    const int fdsBefore = OpenDescriptors();
    long long checkMs = 0;
    long long closeMs = 0;
    std::string received;
    {
        ScriptedServer server(ScriptFor(at, fault));
        Aim(server.Port());
        // A check that gets no count leaves the reference: this one says "none".
        Cycle().m_nLastCount = -1;
        const auto start = Clock::now();
        Tick(app::CHECK_TIMER);
        FinishWork();
        checkMs = MsSince(start);
        FinishAnimation();
        const auto end = Clock::now();
        received = server.Received(); // the server reads until the client closes
        closeMs = MsSince(end);
    }
    const auto& boxes = fake::MessageBoxes().shown;
    std::ostringstream line;
    line << "CELL " << g_cell << " count=" << Cycle().m_nLastCount
         << " quit=" << (received.find("QUIT\r\n") != std::string::npos) << " ms=" << checkMs
         << " closems=" << closeMs << " fds=" << fdsBefore << "/" << OpenDescriptors()
         << " boxes=" << boxes.size() << " box=" << (boxes.empty() ? "" : boxes.back().text);
    std::cout << line.str() << std::endl;
}

Observed Parse(ChildRun run) {
    Observed seen;
    seen.run = std::move(run);
    const std::string& output = seen.run.output;
    const auto at = output.find("CELL ");
    if (at == std::string::npos)
        return seen;
    std::string line = output.substr(at, output.find('\n', at) - at);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    const auto field = [&](const std::string& name) {
        const auto from = line.find(" " + name + "=");
        if (from == std::string::npos)
            return std::string();
        const auto value = from + name.size() + 2;
        return name == "box" ? line.substr(value)
                             : line.substr(value, line.find(' ', value) - value);
    };
    seen.reported = true;
    seen.count = std::atoi(field("count").c_str());
    seen.quitHeard = field("quit") == "1";
    seen.checkMs = std::atoll(field("ms").c_str());
    seen.closeMs = std::atoll(field("closems").c_str());
    const std::string fds = field("fds");
    seen.fdsBefore = std::atoi(fds.c_str());
    seen.fdsAfter = std::atoi(fds.substr(fds.find('/') + 1).c_str());
    seen.box = std::atoi(field("boxes").c_str()) > 1 ? "(more than one box)" : field("box");
    return seen;
}

// A process that could not be started ran none of the cell: on a loaded machine the
// system may refuse one for a moment, so the start is tried again, and said so.
constexpr int kStartAttempts = 3;
constexpr int kStartRetryPauseMs = 500;

Observed RunCell(std::size_t cell) {
    std::string refused;
    for (int attempt = 1;; ++attempt) {
        ChildRun run = RunSelf({"--cell=" + std::to_string(cell)});
        if (run.started || attempt == kStartAttempts) {
            Observed seen = Parse(std::move(run));
            seen.refused = std::move(refused);
            return seen;
        }
        refused += " " + run.failure + ";";
        std::this_thread::sleep_for(std::chrono::milliseconds(kStartRetryPauseMs));
    }
}

std::string Failures(const Observed& seen, const Expected& want) {
    std::string wrong;
    if (!seen.run.started)
        return " its process could not be started: " + seen.run.failure;
    if (!seen.run.failure.empty())
        return " its process could not be waited for: " + seen.run.failure;
    if (seen.run.exitCode != 0)
        return " crashed or failed (" + seen.run.ending + ")";
    if (!seen.reported)
        return " ended (" + seen.run.ending + ") without its report";
    if (seen.count != want.count)
        wrong += " count " + std::to_string(seen.count) + " instead of " +
                 std::to_string(want.count) + ";";
    if (seen.box != want.box)
        wrong += " box \"" + seen.box + "\" instead of \"" + want.box + "\";";
    if (seen.quitHeard != want.quitHeard)
        wrong += want.quitHeard ? " QUIT never sent;" : " QUIT sent;";
    if (seen.checkMs > want.maxMs || seen.checkMs < want.minMs)
        wrong += " took " + std::to_string(seen.checkMs) + " ms, not " +
                 std::to_string(want.minMs) + ".." + std::to_string(want.maxMs) + ";";
    // A client that kept its socket open would keep the server reading for its own
    // bound (20 s); a server still trickling notices the close at its next send.
    if (seen.closeMs > kTrickleMs + kSlackMs)
        wrong += " the socket stayed open " + std::to_string(seen.closeMs) + " ms;";
    if (seen.fdsAfter != seen.fdsBefore)
        wrong += " " + std::to_string(seen.fdsAfter - seen.fdsBefore) + " descriptors left open;";
    return wrong;
}

TEST(FaultMatrix, EveryCellEndsWithItsCountQuitAndClosedSocketWithinTheBound) {
    constexpr std::size_t kCells = std::size_t{kSteps} * std::size_t{kFaults};
    std::vector<Observed> seen(kCells);
    std::vector<Expected> want(kCells);
    const bool resetReaches = ResetReachesThePeer();
    for (std::size_t cell = 0; cell < kCells; ++cell)
        want[cell] = ExpectedFor(StepOf(cell), FaultOf(cell), resetReaches);

    // The longest cells first; a few at a time so that sanitizer builds stay small.
    std::vector<std::size_t> order(kCells);
    for (std::size_t cell = 0; cell < kCells; ++cell)
        order[cell] = cell;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return want[a].minMs > want[b].minMs; });
    std::mutex mutex;
    std::size_t next = 0;
    const auto start = Clock::now();
    std::vector<std::thread> workers;
    for (int worker = 0; worker < 16; ++worker)
        workers.emplace_back([&] {
            for (;;) {
                std::size_t cell = 0;
                {
                    const std::lock_guard lock(mutex);
                    if (next == order.size())
                        return;
                    cell = order[next++];
                }
                seen[cell] = RunCell(cell);
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    const long long totalMs = MsSince(start);

    // The matrix: a row per fault, a column per step; each cell its count, its box
    // and its time, and FAIL where it ended otherwise than it must.
    std::ostringstream matrix;
    matrix << "fault matrix (bound " << afx::kSocketTimeoutMs << " ms per step, " << totalMs
           << " ms in all; count / box / seconds)\n"
           << std::left << std::setw(10) << "";
    for (const char* step : kStepNames)
        matrix << std::setw(24) << step;
    matrix << "\n";
    for (int fault = 0; fault < kFaults; ++fault) {
        matrix << std::setw(10) << kFaultNames[fault];
        for (int step = 0; step < kSteps; ++step) {
            const std::size_t cell = CellOf(static_cast<Step>(step), static_cast<Fault>(fault));
            const Observed& s = seen[cell];
            std::ostringstream text;
            if (!s.run.started) {
                text << "NOT STARTED";
            } else if (!s.reported) {
                text << "CRASH";
            } else {
                text << s.count << " " << (s.box.empty() ? "-" : "box") << " " << std::fixed
                     << std::setprecision(1) << static_cast<double>(s.checkMs) / 1000.0 << "s";
            }
            if (!Failures(s, want[cell]).empty())
                text << " FAIL";
            matrix << std::setw(24) << text.str();
        }
        matrix << "\n";
    }
    for (std::size_t cell = 0; cell < kCells; ++cell)
        if (!seen[cell].refused.empty())
            matrix << kFaultNames[FaultOf(cell)] << " at " << kStepNames[StepOf(cell)]
                   << ": its process was refused before it started:" << seen[cell].refused << "\n";
    std::cout << matrix.str() << std::flush;

    for (std::size_t cell = 0; cell < kCells; ++cell) {
        const std::string wrong = Failures(seen[cell], want[cell]);
        EXPECT_TRUE(wrong.empty()) << kFaultNames[FaultOf(cell)] << " at "
                                   << kStepNames[StepOf(cell)] << ":" << wrong << "\n"
                                   << seen[cell].run.output;
    }
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--cell=", 0) == 0)
            g_cell = std::atoi(arg.c_str() + 7);
    }
    ::testing::InitGoogleTest(&argc, argv);
    if (g_cell >= 0)
        ::testing::GTEST_FLAG(filter) = "FaultCell.Run";
    return RUN_ALL_TESTS();
}
