// Senders and subjects in the new-mail notification: which messages the check asks
// with TOP, what the notification then says, and that no failure of TOP loses it.
#include "app/MailCheckDlg.h"
#include "framework/Charsets.h"
#include "tests/checkcycle/CheckCycleSupport.h"
#include "tests/fakes/FakeNotify.h"
#include "tests/pop3/ScriptedServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pop3test;
using namespace checkcycle_test;

namespace {

// A server that lists no unique ids: the new messages are those numbered above the
// reference, as by the count rule.
const std::string kConversationStart = "USER mobrik\r\nPASS secret\r\nSTAT\r\nUIDL\r\n";

// A mailbox of count messages whose TOP replies come in the order given.
Script Mailbox(int count, const std::vector<std::string>& topReplies) {
    return MailboxConversation(count, 4711, kNoUidl, topReplies);
}

std::string Text(const char* utf8) {
    return std::string(afx::Utf8ToText(utf8).View());
}

std::string Header(const std::string& from, const std::string& subject) {
    return "+OK\r\nReturn-Path: <x@example.org>\r\nFrom: " + from + "\r\nSubject: " + subject +
           "\r\n\r\n.\r\n";
}

class CheckCycleSenders : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Dlg::ShowSenders(Window()) = afx::TRUE;
    }
    // The one notification of the last check; empty when none.
    static std::string Notified() {
        const auto& shown = fake::Notifications().shown;
        return shown.size() == 1 ? std::string(shown[0].text) : std::string();
    }
};

TEST_F(CheckCycleSenders, TheNewestNewMessagesAreAskedAndListed) {
    Cycle().m_nLastCount = 1;
    ScriptedServer server(
        Mailbox(5, {Header("=?UTF-8?Q?J=C3=BCrgen?= <j@example.org>", "Fifth"),
                    Header("\"Doe, Jane\" <jane@example.org>", "=?ISO-8859-1?Q?F=FCnfte?="),
                    Header("<only@example.org>", "Third")}));
    Aim(server.Port());
    fake::ResetNotifications();
    Check(app::FIRST_CHECK_TIMER);
    EXPECT_EQ(server.Received(), kConversationStart + "TOP 5 0\r\nTOP 4 0\r\nTOP 3 0\r\nQUIT\r\n");
    // The program's text: the system's code page on Windows.
    EXPECT_EQ(Notified(), Text("4 new message(s) on 127.0.0.1\n"
                               "J\xC3\xBCrgen: Fifth\n"
                               "Doe, Jane: F\xC3\xBCnfte\n"
                               "only@example.org: Third\n"
                               "and 1 more"));
    EXPECT_EQ(LastIcon(), res::IDI_NEW_MAIL);
}

// With the messages' ids, the new one is the one asked, wherever the server lists it:
// one deleted and one arrived between two checks, the count the same.
TEST_F(CheckCycleSenders, TheMessageNewByItsIdIsTheOneAsked) {
    const auto login = [](const std::string& stat) {
        return Script{Say("+OK ready\r\n"),      Hear(), Say("+OK\r\n"), Hear(),
                      Say("+OK Logged in.\r\n"), Hear(), Say(stat)};
    };
    Script first = login("+OK 3 300\r\n");
    for (const Action& action :
         {Hear(), Say("+OK\r\n1 a\r\n2 b\r\n3 c\r\n.\r\n"), Hear(), Say("+OK bye\r\n")})
        first.push_back(action);
    Dlg::ShowSenders(Window()) = afx::FALSE;
    {
        ScriptedServer server(first);
        Aim(server.Port());
        Check(app::FIRST_CHECK_TIMER);
    }
    Cycle().MarkSeen();

    Script second = login("+OK 3 301\r\n");
    for (const Action& action :
         {Hear(), Say("+OK\r\n1 b\r\n2 d\r\n3 c\r\n.\r\n"), Hear(),
          Say(Header("Dora <dora@example.org>", "Arrived meanwhile")), Hear(), Say("+OK bye\r\n")})
        second.push_back(action);
    Dlg::ShowSenders(Window()) = afx::TRUE;
    ScriptedServer server(second);
    Aim(server.Port());
    fake::ResetNotifications();
    Check();
    EXPECT_EQ(server.Received(), kConversationStart + "TOP 2 0\r\nQUIT\r\n");
    EXPECT_EQ(Notified(), "1 new message(s) on 127.0.0.1\nDora: Arrived meanwhile");
}

struct FailureCase {
    const char* name;
    Script script;
    std::string sent;     // after STAT
    std::string notified; // after the first line
};

// Whatever TOP meets, the notification comes, with what could be read.
TEST_F(CheckCycleSenders, AFailedTopLeavesItsLineOutAndNeverTheNotification) {
    const std::vector<FailureCase> cases = {
        {"every TOP refused", Mailbox(2, {"-ERR unknown command\r\n", "-ERR unknown command\r\n"}),
         "TOP 2 0\r\nTOP 1 0\r\nQUIT\r\n", ""},
        {"one refused", Mailbox(2, {"-ERR gone\r\n", Header("a@example.org", "First")}),
         "TOP 2 0\r\nTOP 1 0\r\nQUIT\r\n", "\na@example.org: First"},
        {"the connection lost inside the first block: nothing more is sent",
         {Say("+OK ready\r\n"), Hear(), Say("+OK\r\n"), Hear(), Say("+OK\r\n"), Hear(),
          Say("+OK 2 100\r\n"), Hear(), Say("-ERR no unique ids here\r\n"), Hear(),
          Say("+OK\r\nFrom: a@example.org\r\n"), Hangup()},
         "TOP 2 0\r\n",
         ""},
        {"a header that says nothing",
         Mailbox(2, {"+OK\r\nX-Nothing: 1\r\n.\r\n", Header("=?bogus?Q?=ZZ?=", "")}),
         "TOP 2 0\r\nTOP 1 0\r\nQUIT\r\n", "\n=?bogus?Q?=ZZ?="},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Dlg::ShowSenders(Window()) = afx::TRUE;
        ScriptedServer server(c.script);
        Aim(server.Port());
        fake::ResetNotifications();
        Check(app::FIRST_CHECK_TIMER);
        EXPECT_EQ(server.Received(), kConversationStart + c.sent);
        EXPECT_EQ(Notified(), "2 new message(s) on 127.0.0.1" + c.notified);
        EXPECT_EQ(LastIcon(), res::IDI_NEW_MAIL);
        EXPECT_EQ(Cycle().m_nLastCount, 2) << "the count stands";
    }
}

TEST_F(CheckCycleSenders, OffOrNothingNewSendsNoTop) {
    struct Case {
        const char* name;
        bool showSenders;
        int reference;
        const char* notified;
    };
    for (const Case& c : {Case{"senders off", false, 0, "3 new message(s) on 127.0.0.1"},
                          Case{"nothing new", true, 3, ""}, Case{"fewer", true, 5, ""}}) {
        SCOPED_TRACE(c.name);
        Restart();
        Dlg::ShowSenders(Window()) = c.showSenders ? afx::TRUE : afx::FALSE;
        Cycle().m_nLastCount = c.reference;
        ScriptedServer server(Mailbox(3, {}));
        Aim(server.Port());
        fake::ResetNotifications();
        Check(app::FIRST_CHECK_TIMER);
        EXPECT_EQ(server.Received(), kConversationStart + "QUIT\r\n");
        EXPECT_EQ(Notified(), c.notified);
    }
}

} // namespace
