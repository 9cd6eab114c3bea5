// STAT's size and UIDL's listing, against scripted servers on loopback.
#include "mailcheck/Pop3Client.h"
#include "tests/pop3/Pop3ClientTestAccess.h"

#include "tests/pop3/ScriptedServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

using namespace afx;
using namespace pop3test;

namespace {

using Probe = mailcheck::Pop3ClientTestAccess;

// Puts only the login in front; a test that wants QUIT answered scripts that exchange itself.
Script LoggedIn(const Script& then) {
    return kLogIn + then;
}

// ASSERT_TRUE returns from this helper alone, which is why it returns void: after a failed login
// the failure is recorded and the calling test goes on.
void LogIn(Probe& client, const ScriptedServer& server) {
    Aim(client, server);
    ASSERT_TRUE(client.Connect()) << client.GetError().View();
}

// Keeps order and duplicates, so a comparison with the client's ids also checks that they come in
// the order of the listing.
std::vector<std::uint64_t> Hashes(const std::vector<std::string>& uids) {
    std::vector<std::uint64_t> hashes;
    for (const std::string& uid : uids)
        hashes.push_back(mailcheck::CPop3Client::UidHash(uid));
    return hashes;
}

TEST(Pop3Stat, GivesTheCountAndTheSize) {
    struct Case {
        std::string reply;
        int count;
        long long size;
    };
    // Numbers too large for their type stop at its maximum and do not wrap: 99999999999 messages
    // become 2147483647. A missing size is -1, which keeps it apart from the 0 of an empty
    // mailbox. The reply with a NUL is built with its length of 12, since a plain literal would
    // end at the NUL and lose its line end.
    const std::vector<Case> cases = {
        {"+OK 3 1234\r\n", 3, 1234},
        {"+OK 0 0\r\n", 0, 0},
        {"+OK 7\r\n", 7, -1},
        {"+OK 2 99999999999999999999999\r\n", 2, 9223372036854775807LL},
        {"+OK 99999999999 5\r\n", 2147483647, 5},
        {std::string("+OK 4 \0 12\r\n", 12), 4, -1}, // the reply ends at its NUL
        {"-ERR no\r\n", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        ScriptedServer server(LoggedIn({Hear(), Say(c.reply), Hear(), Say("+OK bye\r\n")}));
        Probe client;
        LogIn(client, server);
        // No case expects 42, so a size that Stat left untouched is caught, also after -ERR.
        long long size = 42;
        EXPECT_EQ(client.Stat(size), c.count);
        EXPECT_EQ(size, c.size);
        client.Quit();
    }
}

// The ids are written as text and compared by hash, as the client hands out hashes only. A refusal
// has its own result but leaves GetFailure() at None; only a broken listing sets a failure.
struct UidlCase {
    const char* name;
    std::string listing; // what follows the UIDL command
    mailcheck::CPop3Client::UidlResult result;
    std::vector<std::string> uids;
    mailcheck::Pop3Failure failure; // GetFailure() after it
};

TEST(Pop3Uidl, ReadsTheListingToItsEnd) {
    using R = mailcheck::CPop3Client::UidlResult;
    // The id is the second word of a line, after any run of spaces or tabs, and later words are
    // dropped: "2  def ghi" gives "def". The first word is not checked as a number, since "..1 x"
    // loses one dot and still yields "x". A line without an id adds nothing, so the result can be
    // shorter than the message count.
    const std::vector<UidlCase> cases = {
        {"listed",
         "+OK\r\n1 whqtswO00WBw418f9t5JxYwZ\r\n2 QhdPYR:00WBw1Ph7x7\r\n.\r\n",
         R::Listed,
         {"whqtswO00WBw418f9t5JxYwZ", "QhdPYR:00WBw1Ph7x7"},
         mailcheck::Pop3Failure::None},
        {"empty mailbox", "+OK\r\n.\r\n", R::Listed, {}, mailcheck::Pop3Failure::None},
        {"bare LF, tabs and extra words",
         "+OK 2 messages\n1\tabc\n2  def ghi\n.\n",
         R::Listed,
         {"abc", "def"},
         mailcheck::Pop3Failure::None},
        {"dot-stuffed lines lose one dot",
         "+OK\r\n..1 x\r\n1 .y\r\n.\r\n",
         R::Listed,
         {"x", ".y"},
         mailcheck::Pop3Failure::None},
        {"a line without an id is skipped",
         "+OK\r\n1\r\n2 b\r\n.\r\n",
         R::Listed,
         {"b"},
         mailcheck::Pop3Failure::None},
        {"refused keeps the error text",
         "-ERR not supported\r\n",
         R::Refused,
         {},
         mailcheck::Pop3Failure::None},
        {"closed mid-listing",
         "+OK\r\n1 a\r\n",
         R::Failed,
         {},
         mailcheck::Pop3Failure::SocketError},
    };
    for (const UidlCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The script ends with the listing, and in the last case that is what cuts it off. No
        // answer to QUIT is scripted, so Quit's result is not checked below.
        ScriptedServer server(LoggedIn({Hear(), Say(c.listing)}));
        Probe client;
        LogIn(client, server);
        // Stale ids that must be gone afterwards in every case: a listing replaces them, and a
        // refusal or a failure leaves the vector empty.
        std::vector<std::uint64_t> ids = {1, 2, 3};
        EXPECT_EQ(client.Uidl(ids), c.result);
        EXPECT_EQ(ids, Hashes(c.uids));
        EXPECT_EQ(client.GetFailure(), c.failure);
        client.Quit();
        // The login takes the first 16 bytes, so the command starts at offset 16. What follows it
        // is not compared, as a QUIT is sent in some cases and not in others.
        EXPECT_EQ(server.Received().substr(16, 6), "UIDL\r\n");
    }
}

TEST(Pop3Uidl, NotLoggedInSendsNothing) {
    Probe client;
    std::vector<std::uint64_t> ids;
    EXPECT_EQ(client.Uidl(ids), mailcheck::CPop3Client::UidlResult::Failed);
    EXPECT_EQ(client.GetFailure(), mailcheck::Pop3Failure::SocketError);
}

TEST(Pop3Uidl, HashesAreStableAndTellIdsApart) {
    // The cache keeps them across runs and builds: the value itself is fixed.
    EXPECT_EQ(mailcheck::CPop3Client::UidHash(""), 14695981039346656037ull);
    EXPECT_EQ(mailcheck::CPop3Client::UidHash("a"), 0xaf63dc4c8601ec8cull);
    // The same letters in another order: a hash that merely added up the bytes would give one
    // value for both.
    EXPECT_NE(mailcheck::CPop3Client::UidHash("ab"), mailcheck::CPop3Client::UidHash("ba"));
}

// The whole listing shares one step's deadline: a server that trickles it is given up.
TEST(Pop3Uidl, TheListingIsBoundByTheStepsDeadline) {
    // A complete listing of 40 entries with its final dot, so that the failure below comes from
    // the clock and not from a malformed reply.
    std::string listing = "+OK\r\n";
    for (int i = 1; i <= 40; ++i)
        listing += std::to_string(i) + " id" + std::to_string(i) + "\r\n";
    ScriptedServer server(LoggedIn({Hear(), Trickle(listing + ".\r\n", 20)}));
    Probe client;
    LogIn(client, server);
    // Set after the login, so the short bound applies to the UIDL step alone.
    client.SetStepTimeout(1000);
    std::vector<std::uint64_t> ids;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.Uidl(ids), mailcheck::CPop3Client::UidlResult::Failed);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    // Ending near one second, neither at once nor much later, shows that the deadline ended the
    // call and that arriving lines did not extend it.
    EXPECT_GE(ms, 900);
    EXPECT_LT(ms, 3000);
    // Entries had time to arrive before the deadline, but an incomplete listing yields no ids at
    // all.
    EXPECT_TRUE(ids.empty());
}

// A whole reply, from the status line to the final dot. The zeros are a fixed prefix and not
// padding, so entry 7 has the id "0000007.Mailbox-uid-of-some-length" and entry 100000 one that
// begins with "000000100000".
std::string Listing(int count) {
    std::string listing = "+OK\r\n";
    listing.reserve(static_cast<std::size_t>(count) * 40);
    for (int i = 1; i <= count; ++i)
        listing +=
            std::to_string(i) + " 000000" + std::to_string(i) + ".Mailbox-uid-of-some-length\r\n";
    return listing + ".\r\n";
}

// 100,000 messages within the step, and their ids in 8 bytes each.
TEST(Pop3Uidl, AHundredThousandMessagesFitTheStep) {
    ScriptedServer server(LoggedIn({Hear(), Say(Listing(100000)), Hear(), Say("+OK bye\r\n")}));
    Probe client;
    LogIn(client, server);
    std::vector<std::uint64_t> ids;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(client.Uidl(ids), mailcheck::CPop3Client::UidlResult::Listed);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    std::cout << "100,000 ids in " << ms << " ms\n";
    EXPECT_LT(ms, kSocketTimeoutMs);
    // Stops the test when the count is wrong, since the next check reads the last element by
    // index.
    ASSERT_EQ(ids.size(), 100000u);
    // Index 99999 is message 100000. If its hash is right, no entry before it was lost or added,
    // given that the count is right too.
    EXPECT_EQ(ids[99999],
              mailcheck::CPop3Client::UidHash("000000100000.Mailbox-uid-of-some-length"));
    // The ids need 800,000 bytes. The limit of 2 MiB leaves room for a vector that doubles its
    // capacity as it grows, but not for keeping the id texts as well.
    EXPECT_LE(ids.capacity() * sizeof(std::uint64_t), 2u * 1024 * 1024);
    EXPECT_TRUE(client.Quit());
}

// Beyond the bound the listing is read to its end and the count decides.
TEST(Pop3Uidl, AListingBeyondTheBoundIsRefused) {
    // One entry more than the client accepts, so this tests the limit at its edge.
    const int count = static_cast<int>(mailcheck::CPop3Client::kMaxUidlEntries) + 1;
    std::string listing = "+OK\r\n";
    // Twelve bytes hold the number, a space, the one-letter id and CRLF for numbers of up to eight
    // digits, which saves regrowing this long string.
    listing.reserve(static_cast<std::size_t>(count) * 12);
    for (int i = 1; i <= count; ++i)
        listing += std::to_string(i) + " u\r\n";
    ScriptedServer server(LoggedIn({Hear(), Say(listing + ".\r\n"), Hear(), Say("+OK bye\r\n")}));
    Probe client;
    LogIn(client, server);
    std::vector<std::uint64_t> ids;
    // Refused and not Failed: the reply itself was sound and read in full, so the client stays
    // logged in.
    EXPECT_EQ(client.Uidl(ids), mailcheck::CPop3Client::UidlResult::Refused);
    // The entries up to the bound are not handed out either; a caller gets the whole listing or
    // nothing.
    EXPECT_TRUE(ids.empty());
    EXPECT_TRUE(client.Quit()) << "the connection is still in step";
}

} // namespace
