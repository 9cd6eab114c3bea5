// The reply line reader over an in-memory peer (tests/fakes/FakeSocket): each
// segment is what one receive can deliver at most, so a case chooses where the
// bytes break and where the reader's area fills.
#include "mailcheck/ReplyLineReader.h"

#include "tests/fakes/FakeSocket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts every byte of a line, its CR and LF included; a longer line comes back cut to its first
// kMax bytes.
constexpr int kMax = mailcheck::CReplyLineReader::kMaxLine;

std::string Bytes(std::size_t count, char fill) {
    return std::string(count, fill);
}

// Stops at the first failed read, so the result holds just the lines before it. The fake is not
// reset here: the caller does that and sets the segments first.
std::vector<std::string> ReadAll(std::size_t reads, bool& failed, int& receives) {
    afx::CSocket socket;
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
    EXPECT_TRUE(socket.Create());
    EXPECT_TRUE(socket.Connect("127.0.0.1", 110));
    mailcheck::CReplyLineReader reader;
    // The fake learns this reader's own area before the first read, so this follows the reader's
    // construction.
    fake::Socket().area = reader.Area();
    fake::Socket().areaSize = mailcheck::CReplyLineReader::AreaSize();
    std::vector<std::string> lines;
    failed = false;
    for (std::size_t i = 0; i < reads && !failed; ++i) {
        // A fresh marker for each read shows whether a failed one wrote to the line.
        afx::CString line("unchanged");
        if (reader.ReadLine(socket, line))
            lines.emplace_back(line.View());
        else {
            failed = true;
            EXPECT_EQ(std::string(line.View()), "unchanged") << "a failed read leaves the line";
        }
    }
    receives = fake::Socket().receives;
    return lines;
}

TEST(ReplyLineReader, GathersOneLineAtATime) {
    const std::string full = Bytes(kMax - 2, 'a') + "\r\n"; // exactly the area
    // The b's and the CR make kMax bytes, so the expected line ends in CR without LF.
    const std::string over = Bytes(kMax - 1, 'b') + "\r\n"; // its LF one beyond
    // With its LF this is 2 * kMax + 11 bytes. After the first kMax are kept, kMax + 11 remain,
    // more than one area holds, so dropping them takes several receives.
    const std::string twice = Bytes(2 * kMax + 10, 'c') + "\n";
    struct Case {
        const char* name;
        std::vector<std::string> segments;
        bool endsInError;
        std::vector<std::string> lines; // what the reads give, in order
        bool lastFails;                 // one more read fails
    };
    // The NUL case gives its length, 9, because a string built from a bare literal would stop at
    // the NUL.
    const std::vector<Case> cases = {
        {"CR LF", {"+OK ready\r\n"}, false, {"+OK ready\r\n"}, false},
        {"a bare LF ends it too", {"+OK\n"}, false, {"+OK\n"}, false},
        {"in pieces", {"+O", "K 2", " 320\r", "\n"}, false, {"+OK 2 320\r\n"}, false},
        {"two lines in one receive: the second waits",
         {"+OK\r\n-ERR no\r\n"},
         false,
         {"+OK\r\n", "-ERR no\r\n"},
         false},
        {"the next line begins in the piece that ends this one",
         {"+OK one\r\n+OK t", "wo\r\n"},
         false,
         {"+OK one\r\n", "+OK two\r\n"},
         false},
        {"a line that fills the area exactly",
         {full, "+OK next\r\n"},
         false,
         {full, "+OK next\r\n"},
         false},
        {"its LF one byte beyond the area: the LF is dropped with the rest",
         {over + "+OK next\r\n"},
         false,
         {over.substr(0, kMax), "+OK next\r\n"},
         false},
        {"over twice the area, then the next line in the same piece",
         {twice.substr(0, 700), twice.substr(700) + "+OK next\r\n"},
         false,
         {twice.substr(0, kMax), "+OK next\r\n"},
         false},
        {"an orderly close ends a line without LF", {"+OK 3"}, false, {"+OK 3", ""}, false},
        {"nothing before the close: an empty line", {}, false, {""}, false},
        {"the text ends before a NUL", {std::string("+OK \0 5\r\n", 9)}, false, {"+OK "}, false},
        {"a receive fails before the LF", {"+OK 3"}, true, {}, true},
        {"a receive fails while the rest of a long line is dropped",
         {Bytes(kMax + 5, 'd')},
         true,
         {},
         true},
        {"a failure after a whole line spares that line", {"+OK\r\n"}, true, {"+OK\r\n"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake is shared by all tests, so what an earlier case left must go before the new
        // segments are set.
        fake::ResetSocket();
        fake::Socket().segments = c.segments;
        fake::Socket().endsInError = c.endsInError;
        bool failed = false;
        int receives = 0;
        // The extra read is made only where a failure is due. After an orderly close a further
        // read succeeds with an empty line, as the "+OK 3" case shows with its two reads.
        const auto lines = ReadAll(c.lines.size() + (c.lastFails ? 1 : 0), failed, receives);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(failed, c.lastFails);
    }
}

TEST(ReplyLineReader, AWaitingLineNeedsNoReceive) {
    fake::ResetSocket();
    fake::Socket().segments = {"+OK one\r\n+OK two\r\n"};
    bool failed = false;
    int receives = 0;
    // The lines are ignored here, as the table above already checks such a pair.
    ReadAll(2, failed, receives);
    EXPECT_FALSE(failed);
    EXPECT_EQ(receives, 1) << "the second line was already in the area";
}

TEST(ReplyLineReader, ClearForgetsWaitingBytes) {
    fake::ResetSocket();
    fake::Socket().segments = {"+OK old\r\n+OK stale\r\n", "+OK new\r\n"};
    afx::CSocket socket;
    ASSERT_TRUE(socket.Create());
    mailcheck::CReplyLineReader reader;
    afx::CString line;
    ASSERT_TRUE(reader.ReadLine(socket, line));
    EXPECT_EQ(std::string(line.View()), "+OK old\r\n");
    // Drops the 11 bytes of "+OK stale" and its CR LF. Without this the next read would return
    // them instead of receiving the second segment.
    reader.Clear();
    ASSERT_TRUE(reader.ReadLine(socket, line));
    EXPECT_EQ(std::string(line.View()), "+OK new\r\n");
}

} // namespace
