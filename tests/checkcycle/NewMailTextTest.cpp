// The new-mail notification's text, and which messages are asked for it.
#include "app/NewMailText.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using mailcheck::MailSender;

namespace {

// Counts UTF-8 characters, not bytes, by skipping continuation bytes (10xxxxxx): "\xC3\xA4" is two
// bytes but counts as 1.
std::size_t Chars(const std::string& text) {
    std::size_t count = 0;
    for (const char ch : text)
        count += (static_cast<unsigned char>(ch) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

// Copies the text out within the same expression, so the result doesn't depend on how long the
// object behind View() lives.
std::string Text(int nNew, const char* server, const std::vector<MailSender>& senders) {
    return std::string(app::NewMailText(nNew, server, senders).View());
}

struct TextCase {
    const char* name;
    int nNew;
    // In the order the lines are expected in the text; there may be fewer of them than nNew.
    std::vector<MailSender> senders;
    std::string text;
};

// The closing count is what lies beyond the first three messages, not what has no line: 5 new with
// only two senders read still ends in "and 2 more", not 3. With nothing read at all, the count of
// more is left out too.
TEST(NewMailText, ALineForEachSenderReadAndHowManyMore) {
    const std::string head = "5 new message(s) on pop.example.org";
    const std::vector<TextCase> cases = {
        {"no senders: the text as before", 5, {}, head},
        {"senders with nothing read: as before", 5, {{"", ""}, {"", ""}}, head},
        {"one",
         1,
         {{"Jane Doe", "Lunch?"}},
         "1 new message(s) on pop.example.org\nJane Doe: Lunch?"},
        {"a name alone, a subject alone",
         2,
         {{"Jane Doe", ""}, {"", "No sender"}},
         "2 new message(s) on pop.example.org\nJane Doe\nNo sender"},
        {"three of five",
         5,
         {{"C", "3rd"}, {"B", "2nd"}, {"A", "1st"}},
         head + "\nC: 3rd\nB: 2nd\nA: 1st\nand 2 more"},
        {"one TOP failed: its line left out, the count as it is",
         5,
         {{"C", "3rd"}, {"A", "1st"}},
         head + "\nC: 3rd\nA: 1st\nand 2 more"},
        {"never more than three lines",
         5,
         {{"D", "d"}, {"C", "c"}, {"B", "b"}, {"A", "a"}},
         head + "\nD: d\nC: c\nB: b\nand 2 more"},
        {"markup goes as text: the service's escaping is the notification's",
         1,
         {{"<b>Boss</b>", "<a href=\"x\">pay</a>"}},
         "1 new message(s) on pop.example.org\n<b>Boss</b>: <a href=\"x\">pay</a>"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text(c.nNew, "pop.example.org", c.senders), c.text);
    }
}

// The Windows balloon holds 255 characters: the lines share what the first line
// and the count of more leave, and the whole never goes beyond it.
TEST(NewMailText, TheWholeFitsTheBalloon) {
    const std::string name(mailcheck::kMaxSenderChars, 'n');
    // Two-byte characters at the end make the subject exactly kMaxSubjectChars characters but two
    // bytes longer, so counting bytes and counting characters give different results.
    const std::string subject =
        std::string(mailcheck::kMaxSubjectChars - 2, 's') + "\xC3\xA4\xC3\xA4";
    const std::vector<MailSender> three(3, MailSender{name, subject});
    for (const std::size_t serverLength : {15u, 120u, 200u, 260u}) {
        SCOPED_TRACE(serverLength);
        const std::string server(serverLength, 'h');
        const std::string text = Text(9, server.c_str(), three);
        EXPECT_LE(Chars(text), app::kMaxNotificationChars) << text;
        const std::string head = "9 new message(s) on " + server;
        // The closing "\nand 6 more" takes 11 characters. The words before the server take 20, so
        // lengths 15, 120 and 200 give heads of 35, 140 and 220 that leave room for it; 260 gives
        // 280, which is over the limit by itself.
        if (head.size() + 12 < app::kMaxNotificationChars) {
            EXPECT_TRUE(text.starts_with(head + "\n")) << text;
            EXPECT_TRUE(text.ends_with("\nand 6 more")) << text;
        } else {
            EXPECT_TRUE(text.ends_with("...")) << "cut as a whole";
        }
        // The same input must give the same text on a second call.
        EXPECT_EQ(std::string(app::NewMailText(9, server.c_str(), three).View()), text);
    }
    // Room for all: nothing cut.
    const std::vector<MailSender> shorter(3, MailSender{name.substr(0, 20), subject.substr(0, 40)});
    // At most 35 characters of first line and three lines of 1 + 20 + 2 + 40, so 224 in all, which
    // fits in 255.
    const std::string full = Text(3, "pop.example.org", shorter);
    EXPECT_EQ(full.find("..."), std::string::npos) << full;
}

TEST(NewMailText, TheNewestThreeAreAsked) {
    struct Case {
        int reference, count;
        std::vector<int> numbers, asked;
    };
    // Numbers start at 1 even for a reference of -1, and a reference at or above the count gives
    // none. The cases at INT_MAX need a loop that doesn't step past the largest int, and a list
    // that holds just the last three numbers rather than all above the reference.
    for (const Case& c : {Case{0, 5, {3, 4, 5}, {5, 4, 3}}, Case{4, 5, {5}, {5}},
                          Case{0, 2, {1, 2}, {2, 1}}, Case{5, 5, {}, {}}, Case{7, 5, {}, {}},
                          Case{-1, 1, {1}, {1}}, Case{INT_MAX - 1, INT_MAX, {INT_MAX}, {INT_MAX}},
                          Case{0,
                               INT_MAX,
                               {INT_MAX - 2, INT_MAX - 1, INT_MAX},
                               {INT_MAX, INT_MAX - 1, INT_MAX - 2}}}) {
        SCOPED_TRACE(std::to_string(c.reference) + " " + std::to_string(c.count));
        EXPECT_EQ(app::NumbersAbove(c.reference, c.count), c.numbers);
        EXPECT_EQ(app::SendersToAsk(c.numbers), c.asked);
    }
    // A list from elsewhere (new by id): the last three of it, newest first.
    EXPECT_EQ(app::SendersToAsk({2, 9, 11, 12}), (std::vector<int>{12, 11, 9}));
}

} // namespace
