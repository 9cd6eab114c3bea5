// CPop3Client::Top against scripted servers on loopback: the header block as sent,
// within its bounds, and a failure that leaves nothing out of step.
#include "mailcheck/Pop3Client.h"
#include "tests/pop3/Pop3ClientTestAccess.h"

#include "tests/pop3/ScriptedServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace afx;
using namespace pop3test;

namespace {

using Probe = mailcheck::Pop3ClientTestAccess;

// The reply is the raw bytes on the wire, status line and final dot included; the header is what
// must be left once those are gone and the stuffing is undone.
struct TopCase {
    const char* name;
    Script reply; // after the client's TOP line is heard
    std::string header;
};

TEST(Pop3Top, TheHeaderBlockComesAsSentUnstuffed) {
    // This line is 3010 bytes long. The client is to keep its first 1024, the name and 1016
    // letters, and end them with a bare LF, while the line after it comes through whole.
    const std::string longLine = "X-Long: " + std::string(3000, 'l') + "\r\n";
    // Only a dot at the start of a line is stuffing: "..x" gives ".x" and "..." gives "..", while
    // "A: .b" stays as it is. A line of three dots must not be taken for the end of the block.
    // Line ends are kept as they came, CRLF or LF.
    const std::vector<TopCase> cases = {
        {"a header block",
         {Say("+OK\r\nFrom: a@example.org\r\nSubject: Hi\r\n\r\n.\r\n")},
         "From: a@example.org\r\nSubject: Hi\r\n\r\n"},
        {"dot-stuffed lines",
         {Say("+OK\r\n..x\r\n...\r\nA: .b\r\n.\r\n")},
         ".x\r\n..\r\nA: .b\r\n"},
        {"bare LF lines", {Say("+OK\nA: 1\n.\n")}, "A: 1\n"},
        {"a byte at a time", {Trickle("+OK\r\nA: 1\r\n.\r\n", 1)}, "A: 1\r\n"},
        {"empty", {Say("+OK\r\n.\r\n")}, ""},
        {"an over-long line is cut and still ends",
         {Say("+OK\r\n" + longLine + "B: 2\r\n.\r\n")},
         longLine.substr(0, 1024) + "\nB: 2\r\n"},
    };
    for (const TopCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The Hear() takes the TOP line before the reply starts, and kQuit comes last, so a byte
        // of the block left unread would be taken for the answer to QUIT.
        ScriptedServer server(kLogIn + Script{Hear()} + c.reply + kQuit);
        Probe client;
        Aim(client, server);
        ASSERT_EQ(client.Connect(), TRUE);
        // The old text shows that Top replaces the string and does not append to it; the empty
        // block would otherwise pass without being stored at all.
        CString header = "old";
        EXPECT_EQ(client.Top(7, header), TRUE);
        EXPECT_EQ(std::string(header.View()), c.header);
        EXPECT_TRUE(client.LoggedIn());
        EXPECT_EQ(client.Quit(), TRUE) << "the reply after the block is QUIT's";
        // The trailing 0 asks for no body lines, so only the header block is requested.
        EXPECT_EQ(server.Received(), kLoginBytes + "TOP 7 0\r\nQUIT\r\n");
    }
}

TEST(Pop3Top, OfABlockBeyond64KBTheRestIsReadAndDropped) {
    std::string block;
    // Lines take 94 to 97 bytes, depending on the digits of the number, and each number occurs
    // once, so a line lost or repeated inside the kept part would show in the comparison.
    for (int i = 0; block.size() < 100 * 1024; ++i)
        block += "X-Filler-" + std::to_string(i) + ": " + std::string(80, 'f') + "\r\n";
    ScriptedServer server(kLogIn + Script{Hear(), Say("+OK\r\n" + block + ".\r\n")} + kQuit);
    Probe client;
    Aim(client, server);
    ASSERT_EQ(client.Connect(), TRUE);
    CString header;
    EXPECT_EQ(client.Top(1, header), TRUE);
    const std::string kept(header.View());
    EXPECT_LE(kept.size(), mailcheck::CPop3Client::kMaxHeaderBlock);
    // Whole lines are kept until the next one no longer fits. As no line is longer than 97 bytes,
    // the kept text falls short of the limit by less than 100.
    EXPECT_GT(kept.size(), mailcheck::CPop3Client::kMaxHeaderBlock - 100);
    EXPECT_EQ(kept, block.substr(0, kept.size())) << "whole lines from the start";
    EXPECT_EQ(client.Quit(), TRUE);
    // The bytes show that the client neither asked again nor gave up the connection, although it
    // kept only part of the block.
    EXPECT_EQ(server.Received(), kLoginBytes + "TOP 1 0\r\nQUIT\r\n");
}

TEST(Pop3Top, RefusedIsNothingAndTheConversationGoesOn) {
    ScriptedServer server(
        kLogIn +
        Script{Hear(), Say("-ERR no such message\r\n"), Hear(), Say("+OK\r\nA: 1\r\n.\r\n")} +
        kQuit);
    Probe client;
    Aim(client, server);
    ASSERT_EQ(client.Connect(), TRUE);
    CString header = "old";
    // A refusal is a single line with no block after it. The client must not wait for a final dot
    // here, or it would swallow the reply to the next command.
    EXPECT_EQ(client.Top(3, header), FALSE);
    // The caller's old text is cleared on failure too, so a header from another message cannot be
    // mistaken for this one's.
    EXPECT_EQ(std::string(header.View()), "");
    EXPECT_EQ(client.GetFailure(), mailcheck::Pop3Failure::TopRefused);
    EXPECT_TRUE(client.LoggedIn());
    EXPECT_EQ(client.Top(2, header), TRUE);
    EXPECT_EQ(std::string(header.View()), "A: 1\r\n");
    EXPECT_EQ(client.Quit(), TRUE);
    EXPECT_EQ(server.Received(), kLoginBytes + "TOP 3 0\r\nTOP 2 0\r\nQUIT\r\n");
}

// A reply that ends early leaves the rest of it (or nothing) where the next reply
// should be: the client is logged out, and nothing later is sent.
TEST(Pop3Top, AReplyCutShortLogsOut) {
    // The cut comes either inside the block, by an orderly close or a reset, or before any status
    // line. All of them must end in the same state.
    const std::vector<std::pair<const char*, Script>> cases = {
        {"closed inside the block", {Say("+OK\r\nFrom: a\r\n"), Hangup()}},
        {"closed before the status", {Hangup()}},
        {"reset inside the block", {Say("+OK\r\nFrom: a\r\n"), Reset()}},
    };
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        // There is no kQuit here, because the client is not to send anything after the cut.
        ScriptedServer server(kLogIn + Script{Hear()} + reply);
        Probe client;
        Aim(client, server);
        ASSERT_EQ(client.Connect(), TRUE);
        CString header;
        EXPECT_EQ(client.Top(1, header), FALSE);
        // The complete line "From: a" that came before the cut is not handed out: a partial block
        // counts as none.
        EXPECT_EQ(std::string(header.View()), "");
        EXPECT_EQ(client.GetFailure(), mailcheck::Pop3Failure::SocketError);
        EXPECT_FALSE(client.LoggedIn());
        EXPECT_FALSE(client.SocketOpen());
        // The second call must fail by itself, without a reconnect; the bytes compared below hold
        // only the first TOP.
        EXPECT_EQ(client.Top(2, header), FALSE);
        EXPECT_EQ(client.Quit(), TRUE) << "not logged in: nothing to send";
        EXPECT_EQ(server.Received(), kLoginBytes + "TOP 1 0\r\n");
    }
}

// A server that keeps the block coming slowly cannot hold the check: the whole
// reply has the step's one deadline.
TEST(Pop3Top, TheWholeReplyEndsWithinTheStepsBound) {
    constexpr int kStepMs = 600;
    // The text has no final dot line, so only the deadline can end the call. A line is complete
    // every six bytes, which would keep a deadline renewed for each line from running out for a
    // long time.
    std::string endless = "+OK\r\n";
    for (int i = 0; i < 200; ++i)
        endless += "A: 1\r\n";
    ScriptedServer server(kLogIn + Script{Hear(), Trickle(endless, 20), Silence()});
    Probe client;
    Aim(client, server);
    ASSERT_EQ(client.Connect(), TRUE);
    // Shortened only after the login, so that a slow sign-in cannot fail the test before TOP is
    // tried.
    client.SetStepTimeout(kStepMs);
    const auto start = std::chrono::steady_clock::now();
    CString header;
    EXPECT_EQ(client.Top(1, header), FALSE);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
    // The lower bound shows that the call ended at the deadline and not earlier for some other
    // reason; the 50 ms allow for timer granularity.
    EXPECT_GE(elapsed, kStepMs - 50);
    EXPECT_LT(elapsed, kStepMs + 1500) << "one deadline for the reply, not one per line";
    EXPECT_EQ(client.GetFailure(), mailcheck::Pop3Failure::SocketError);
    EXPECT_FALSE(client.LoggedIn());
}

// The client has no server set and never connects, yet Top must still empty the caller's string
// and report the failure a lost connection gives.
TEST(Pop3Top, NotLoggedInSendsNothing) {
    Probe client;
    CString header = "old";
    EXPECT_EQ(client.Top(1, header), FALSE);
    EXPECT_EQ(std::string(header.View()), "");
    EXPECT_EQ(client.GetFailure(), mailcheck::Pop3Failure::SocketError);
}

} // namespace
