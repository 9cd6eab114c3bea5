// New mail by the messages' unique ids, new until seen, and across a restart: the
// main window on recording fakes (the cache folder among them), with the real POP3
// client against scripted servers on loopback.
#include "app/MailboxRecord.h"
#include "framework/Messages.h"
#include "mailcheck/Pop3Client.h"
#include "res/Resource.h"
#include "tests/checkcycle/CheckCycleSupport.h"
#include "tests/fakes/FakeCacheFile.h"
#include "tests/fakes/FakeNotify.h"
#include "tests/fakes/FakeTimer.h"
#include "tests/pop3/ScriptedServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace afx;
using app::CMailCheckDlg;
using namespace pop3test;
using namespace checkcycle_test;

namespace {

using Ids = std::vector<std::string>;

constexpr const char* kCacheKey = "Halvenox/mailbox-seen";

// A mailbox of these ids, each of its own size (100 octets and its id's first byte);
// listed: the client is expected to ask UIDL.
Script Mailbox(const Ids& ids, bool listed = true, const std::string& refusal = "") {
    std::size_t size = 0;
    for (const std::string& id : ids)
        size += 100u + static_cast<unsigned char>(id[0]);
    const std::string uidl = !listed ? "" : refusal.empty() ? UidlListing(ids) : refusal;
    return MailboxConversation(static_cast<long long>(ids.size()), static_cast<long long>(size),
                               uidl);
}

class NewMail : public MainWindowTest {
protected:
    // One check of the mailbox ("127.0.0.1" whatever its port, so the same server
    // each time); what the client sent.
    std::string CheckOn(const Script& script) {
        ScriptedServer server(script);
        Aim(server.Port());
        fake::ResetNotifications();
        fake::Events().clear();
        Check();
        return server.Received();
    }
    static std::vector<std::string> Notified() {
        std::vector<std::string> texts;
        for (const auto& shown : fake::Notifications().shown)
            texts.push_back(shown.text);
        return texts;
    }
    static bool IconShown(unsigned id) {
        for (const std::string& entry : Trace())
            if (entry == "icon " + std::to_string(id))
                return true;
        return false;
    }
    // A new start of the program with the cache folder as the last one left it.
    void RestartKeepingTheCache() {
        const auto files = fake::CacheFiles().files;
        Restart();
        fake::CacheFiles().files = files;
    }
};

std::string Notice(int count) {
    return std::to_string(count) + " new message(s) on 127.0.0.1";
}

TEST_F(NewMail, OneDeletedAndOneArrivedIsNewMail) {
    CheckOn(Mailbox({"a", "b", "c"}));
    EXPECT_EQ(Notified(), (std::vector<std::string>{Notice(3)})) << "no record: all are new";
    Cycle().MarkSeen();
    const std::string sent = CheckOn(Mailbox({"b", "c", "d"}));
    EXPECT_EQ(Notified(), (std::vector<std::string>{Notice(1)}));
    EXPECT_EQ(LastIcon(), res::IDI_NEW_MAIL);
    EXPECT_EQ(sent, "USER mobrik\r\nPASS secret\r\nSTAT\r\nUIDL\r\nQUIT\r\n");
}

// Count and size as at the check before: nothing new, and no UIDL asked.
TEST_F(NewMail, TheSameCountAndSizeAskNothingMore) {
    CheckOn(Mailbox({"a", "b"}));
    Cycle().MarkSeen();
    const std::string sent = CheckOn(Mailbox({"a", "b"}, false));
    EXPECT_EQ(sent, "USER mobrik\r\nPASS secret\r\nSTAT\r\nQUIT\r\n");
    EXPECT_TRUE(Notified().empty());
    EXPECT_EQ(LastIcon(), res::IDI_NO_NEW_MAIL);
}

TEST_F(NewMail, FewerMessagesAreNoNewMail) {
    CheckOn(Mailbox({"a", "b", "c"}));
    Cycle().MarkSeen();
    CheckOn(Mailbox({"a", "c"}));
    EXPECT_TRUE(Notified().empty());
    EXPECT_EQ(LastIcon(), res::IDI_NO_NEW_MAIL);
    // ... and the one that went is not new when another takes its place.
    Cycle().MarkSeen();
    CheckOn(Mailbox({"a", "c", "e"}));
    EXPECT_EQ(Notified(), (std::vector<std::string>{Notice(1)}));
}

// A server without UIDL: the count decides, and one deleted with one arrived goes
// unnoticed, as it did before ids.
TEST_F(NewMail, UidlRefusedFallsBackToTheCount) {
    CheckOn(Mailbox({"a", "b"}, true, "-ERR no such command\r\n"));
    EXPECT_EQ(Notified(), (std::vector<std::string>{Notice(2)}));
    Cycle().MarkSeen();
    Script sameCountOtherSize = Mailbox({"b", "c", "d"}, true, "-ERR no such command\r\n");
    CheckOn(sameCountOtherSize);
    EXPECT_EQ(Notified(), (std::vector<std::string>{Notice(1)})) << "one more than before";
    EXPECT_TRUE(fake::MessageBoxes().shown.empty()) << "a refused UIDL is no failure";
    EXPECT_EQ(Cycle().m_nLastCount, 3);
}

// A failed check (refused, or cut off in the listing) keeps the last list.
TEST_F(NewMail, AFailedCheckKeepsTheLastList) {
    CheckOn(Mailbox({"a", "b"}));
    Cycle().MarkSeen();
    {
        RefusingPort refusing;
        Aim(refusing.Port());
        Check();
    }
    Script cutOff = Mailbox({"a", "b", "c"});
    cutOff.resize(cutOff.size() - 3);
    cutOff.push_back(Say("+OK\r\n1 a\r\n"));
    CheckOn(cutOff);
    EXPECT_TRUE(Notified().empty());
    EXPECT_EQ(Cycle().m_nLastCount, 2);
    EXPECT_NE(LastTip().find("Socket Error"), std::string::npos) << LastTip();
    CheckOn(Mailbox({"a", "b", "c"}));
    EXPECT_EQ(Notified(), (std::vector<std::string>{Notice(1)}));
}

// Unseen, the new-mail icon stays through checks with nothing new (and their
// revert); more new mail tells of the newer messages; seen, it goes.
TEST_F(NewMail, TheNewMailIconStaysUntilSeen) {
    CheckOn(Mailbox({"a"}));
    EXPECT_EQ(LastIcon(), res::IDI_NEW_MAIL);
    CheckOn(Mailbox({"a"}, false));
    EXPECT_EQ(LastIcon(), res::IDI_NEW_MAIL);
    EXPECT_FALSE(IconShown(res::IDI_NO_NEW_MAIL)) << "no flash of no-new-mail";
    EXPECT_FALSE(fake::TimerPeriod(Window(), app::REVERT_TIMER));
    CheckOn(Mailbox({"a", "b", "c"}));
    EXPECT_EQ(Notified(), (std::vector<std::string>{Notice(2)})) << "the newer ones";
    EXPECT_TRUE(Cycle().IsNewMailUnseen());

    fake::Events().clear();
    Cycle().MarkSeen();
    EXPECT_EQ(LastIcon(), res::IDI_IDLE);
    EXPECT_FALSE(Cycle().IsNewMailUnseen());
    CheckOn(Mailbox({"a", "b", "c"}, false));
    EXPECT_EQ(LastIcon(), res::IDI_NO_NEW_MAIL);
}

// A revert pending from a check before the new mail does not take its icon away.
TEST_F(NewMail, APendingRevertLeavesUnseenMail) {
    CheckOn(Mailbox({}));
    ASSERT_EQ(fake::TimerPeriod(Window(), app::REVERT_TIMER), app::kRevertMs);
    CheckOn(Mailbox({"a"}));
    Tick(app::REVERT_TIMER);
    EXPECT_EQ(LastIcon(), res::IDI_NEW_MAIL);
}

// What the user does to see the mail: a click on the tray icon, Show/Hide.
TEST_F(NewMail, AClickOnTheTrayIconOrShowHideIsSeeing) {
    struct Case {
        const char* name;
        std::function<void(CMailCheckDlg&)> see;
        unsigned idle; // the icon after it
    };
    const std::vector<Case> cases = {
        {"single click",
         [](CMailCheckDlg& window) {
             window.Dispatch(res::WM_TRAY_NOTIFY, res::IDR_TRAY_MENU, WM_LBUTTONUP);
         },
         res::IDI_IDLE},
        {"double-click (Show/Hide)",
         [](CMailCheckDlg& window) {
             window.Dispatch(res::WM_TRAY_NOTIFY, res::IDR_TRAY_MENU, WM_LBUTTONDOWN);
             window.Dispatch(res::WM_TRAY_NOTIFY, res::IDR_TRAY_MENU, WM_LBUTTONUP);
             window.Dispatch(res::WM_TRAY_NOTIFY, res::IDR_TRAY_MENU, WM_LBUTTONDBLCLK);
             window.Dispatch(res::WM_TRAY_NOTIFY, res::IDR_TRAY_MENU, WM_LBUTTONUP);
         },
         res::IDI_IDLE},
        {"Show/Hide from the menu",
         [](CMailCheckDlg& window) { window.Dispatch(WM_COMMAND, res::ID_SHOW_HIDE, 0); },
         res::IDI_IDLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        CheckOn(Mailbox({"a"}));
        ASSERT_TRUE(Cycle().IsNewMailUnseen());
        c.see(Window());
        EXPECT_FALSE(Cycle().IsNewMailUnseen());
        EXPECT_EQ(LastIcon(), c.idle);
    }
}

// A right-click (the menu) or a click before any new mail changes no icon.
TEST_F(NewMail, OtherClicksLeaveTheIcon) {
    CheckOn(Mailbox({"a"}));
    fake::Events().clear();
    Window().Dispatch(res::WM_TRAY_NOTIFY, res::IDR_TRAY_MENU, 0x0208 /* middle button up */);
    EXPECT_TRUE(Cycle().IsNewMailUnseen());
    Cycle().MarkSeen();
    fake::Events().clear();
    Window().Dispatch(res::WM_TRAY_NOTIFY, res::IDR_TRAY_MENU, WM_LBUTTONUP);
    EXPECT_FALSE(IconShown(res::IDI_IDLE)) << "nothing unseen: nothing to change";
}

// Seen during a check: the check's result decides the icon, as without new mail.
TEST_F(NewMail, SeenWhileACheckRunsLetsItsResultShow) {
    CheckOn(Mailbox({"a"}));
    ScriptedServer server(Mailbox({"a"}, false));
    Aim(server.Port());
    Tick(app::CHECK_TIMER);
    Cycle().MarkSeen();
    FinishWork();
    FinishAnimation();
    EXPECT_EQ(LastIcon(), res::IDI_NO_NEW_MAIL);
}

TEST_F(NewMail, ARestartAnnouncesOnlyWhatCameSince) {
    CheckOn(Mailbox({"a", "b"}));
    ASSERT_EQ(fake::CacheFiles().files.count(kCacheKey), 1u);
    RestartKeepingTheCache();
    CheckOn(Mailbox({"a", "b"}, false));
    EXPECT_TRUE(Notified().empty()) << "nothing came: nothing is told, nothing more asked";
    RestartKeepingTheCache();
    CheckOn(Mailbox({"b", "c", "d"}));
    EXPECT_EQ(Notified(), (std::vector<std::string>{Notice(2)}));
}

TEST_F(NewMail, ARestartOnAServerWithoutUidlComparesTheCount) {
    CheckOn(Mailbox({"a", "b"}, true, "-ERR no\r\n"));
    RestartKeepingTheCache();
    CheckOn(Mailbox({"a", "b", "c"}, true, "-ERR no\r\n"));
    EXPECT_EQ(Notified(), (std::vector<std::string>{Notice(1)}));
}

// The cache as another program, a crash or a hand may have left it: no record, so
// every waiting message is new, and the next check writes a good one.
TEST_F(NewMail, ADamagedOrForeignCacheIsAFreshStart) {
    CheckOn(Mailbox({"a", "b"}));
    const std::string good = fake::CacheFiles().files.at(kCacheKey);
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct Case {
        const char* name;
        std::string contents;
    };
    const std::vector<Case> cases = {
        {"empty", ""},
        {"another format", "\x89PNG\r\n\x1a\n"},
        {"cut short", good.substr(0, good.size() - 10)},
        {"a byte more", good + "x"},
        {"a NUL inside", replaced("count", std::string("co\0nt", 6))},
        {"a count not a number", replaced("count 2", "count two")},
        {"a negative count", replaced("count 2", "count -2")},
        {"more ids said than written", replaced("ids 2", "ids 3")},
        {"a bad escape", replaced("server 127.0.0.1", "server 127%G")},
        {"another server", replaced("server 127.0.0.1", "server 127.0.0.2")},
        {"another user", replaced("user mobrik", "user anna")},
        {"huge", std::string(app::kMaxRecordBytes + 1, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        fake::CacheFiles().files[kCacheKey] = c.contents;
        CheckOn(Mailbox({"a", "b"}));
        EXPECT_EQ(Notified(), (std::vector<std::string>{Notice(2)}));
        EXPECT_EQ(fake::CacheFiles().files.at(kCacheKey), good) << "written anew";
    }
    // The good file itself, for contrast.
    Restart();
    fake::CacheFiles().files[kCacheKey] = good;
    CheckOn(Mailbox({"a", "b"}, false));
    EXPECT_TRUE(Notified().empty());
}

// Another account on Hide and Check starts afresh; the account of before, back,
// finds its record in the cache.
TEST_F(NewMail, AnotherUserStartsAfresh) {
    CheckOn(Mailbox({"a", "b"}));
    Cycle().MarkSeen();
    {
        ScriptedServer server(Mailbox({"a", "b"}));
        Cycle().Arm("127.0.0.1", server.Port(), "anna", "secret", 1, app::kFirstCheckDelayMs);
        fake::ResetNotifications();
        Check();
        EXPECT_EQ(Notified(), (std::vector<std::string>{Notice(2)}));
        EXPECT_EQ(server.Received().substr(0, 9), "USER anna");
    }
}

TEST_F(NewMail, ACacheThatCannotBeWrittenChangesNothingNow) {
    fake::CacheFiles().failWrites = true;
    CheckOn(Mailbox({"a", "b"}));
    Cycle().MarkSeen();
    CheckOn(Mailbox({"a", "b", "c"}));
    EXPECT_EQ(Notified(), (std::vector<std::string>{Notice(1)})) << "the list in memory holds";
    EXPECT_TRUE(fake::MessageBoxes().shown.empty());
}

// 100,000 messages: the listing within the step, and at a start the window does not
// wait for the record (its check reads it, on the worker).
TEST_F(NewMail, AHundredThousandMessages) {
    Ids ids;
    for (int i = 0; i < 100000; ++i)
        ids.push_back("UID" + std::to_string(1000000 + i) + "-of-a-mailbox-with-many");
    auto start = std::chrono::steady_clock::now();
    CheckOn(Mailbox(ids));
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - start)
                  .count();
    std::cout << "check with 100,000 ids: " << ms << " ms\n";
    EXPECT_LT(ms, kSocketTimeoutMs);
    EXPECT_EQ(Notified(), (std::vector<std::string>{Notice(100000)}));
    ASSERT_TRUE(Cycle().m_record);
    EXPECT_EQ(Cycle().m_record->ids.size(), 100000u);
    EXPECT_LE(Cycle().m_record->ids.capacity(), 2u * 100000u) << "8 bytes an id";

    RestartKeepingTheCache();
    ids.push_back("one-more");
    ScriptedServer server(Mailbox(ids));
    start = std::chrono::steady_clock::now();
    Aim(server.Port());
    ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
             .count();
    std::cout << "Hide and Check with a record of 100,000 ids: " << ms << " ms\n";
    EXPECT_LT(ms, 100);
    fake::ResetNotifications();
    Check();
    EXPECT_EQ(Notified(), (std::vector<std::string>{Notice(1)}));
}

} // namespace
