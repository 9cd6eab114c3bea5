// The check cycle with the real POP3 client against a real Dovecot POP3 server,
// started by tests/fixtures/with-dovecot.sh; tray, timers, the worker, boxes and sound
// are recording fakes.
#include "framework/Socket.h"
#include "tests/checkcycle/CheckCycleSupport.h"
#include "tests/checkcycle/Hangup.h"
#include "tests/fakes/FakeCacheFile.h"
#include "tests/fakes/FakeNotify.h"
#include "tests/pop3/ScriptedServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

using namespace afx;

using namespace checkcycle_test;
namespace fs = std::filesystem;

namespace {

// Drives the check cycle against a live POP3 server and asserts on the icon, count, notifications,
// boxes and sounds that the fakes recorded. The server's address, account and mail directory come
// from environment variables; an unset one reads as the empty string. SetUp empties the mailbox, a
// test then adds or removes messages as files in the maildir, and AimAtDovecot has to arm the
// cycle before a Check can reach the server. The tests share that one mailbox, and one of them
// stops the service for a while, so they cannot run side by side.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

class CheckCycleOnDovecot : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // atoi gives 0 for an unset or non-numeric port, so the test for 0 below covers both.
        m_port = std::atoi(Env("MOBRIK_DOVECOT_PORT").c_str());
        std::string maildir = Env("MOBRIK_DOVECOT_MAILDIR");
        // A fatal failure returns from SetUp here, before the loop below could remove files under
        // a path that the fixture never named.
        ASSERT_FALSE(Env("MOBRIK_DOVECOT_HOST").empty() || m_port == 0 || maildir.empty())
            << "run under tests/fixtures/with-dovecot.sh";
        m_maildir = FixturePath(maildir);
        // Dovecot may have moved an earlier test's messages to cur/, so both folders are emptied;
        // a leftover would shift the exact counts that the tests expect.
        for (const char* folder : {"new", "cur"})
            for (const auto& entry : fs::directory_iterator(m_maildir / folder))
                fs::remove(entry.path());
    }

    // The account of the fixture, with this password.
    void AimAtDovecot(const std::string& password) {
        Cycle().Arm(Env("MOBRIK_DOVECOT_HOST").c_str(), m_port, Env("MOBRIK_DOVECOT_USER").c_str(),
                    password.c_str(), 1, app::kFirstCheckDelayMs);
    }

    // One message, dropped into new/ as a delivery agent would; its file's name.
    std::string Deliver(const std::string& body = "Hello.") {
        // Static, so that the number goes on rising across the tests of a run and no file name
        // comes twice, although the mailbox is emptied in between.
        static int serial = 0;
        const std::string name = "1700000100." + std::to_string(++serial) + ".mobrik-cycle";
        const fs::path temporary = m_maildir / "tmp" / name;
        {
            // The block closes the stream, and so writes the whole message out, before the rename
            // below.
            std::ofstream message(temporary, std::ios::binary);
            message << "From: sender@example.org\r\nSubject: test " << serial << "\r\n\r\n"
                    << body << "\r\n";
        }
        // A rename within the maildir shows the message in one step; written straight into new/,
        // it could be read half finished by a check.
        fs::rename(temporary, m_maildir / "new" / name);
        return name;
    }

    // Another program deletes the message (Dovecot may have moved it to cur/).
    void Delete(const std::string& name) {
        // The name is compared as a prefix because a move to cur/ appends flags to it. The fixed
        // ending keeps serials apart: "1700000100.1.mobrik-cycle" is no prefix of
        // "1700000100.10.mobrik-cycle".
        for (const char* folder : {"new", "cur"})
            for (const auto& entry : fs::directory_iterator(m_maildir / folder))
                if (entry.path().filename().string().rfind(name, 0) == 0)
                    fs::remove(entry.path());
    }

    void TearDown() override {
        // A fatal assertion can end a test while the service is off; the next test would then find
        // no server and no listening line to switch.
        if (m_pop3Off)
            SwitchPop3(true);
        MainWindowTest::TearDown();
    }

    // Stops the server's POP3 service, or starts it again on the same port, as a
    // client sees a server go down and come back: the fixture's configuration
    // (beside its log) with the listener's port 0 or back, read again by the master
    // on SIGHUP, and waited for until the port refuses or answers.
    void SwitchPop3(bool on) {
        const fs::path folder = FixturePath(Env("MOBRIK_DOVECOT_LOG")).parent_path();
        const fs::path config = folder / "dovecot.conf";
        std::string text = ReadAll(config);
        const std::string listening = "port = " + std::to_string(m_port) + "\n";
        // The note behind the 0 keeps the old port in the file, so the change can be undone by
        // text alone: with port 11110, "port = 11110" becomes "port = 0 # was 11110" and back.
        const std::string off = "port = 0 # was " + std::to_string(m_port) + "\n";
        const std::string& from = on ? off : listening;
        const auto at = text.find(from);
        // Also fails when the service is already in the state asked for, since the line searched
        // for is then not in the file.
        ASSERT_NE(at, std::string::npos) << "no listener on port " << m_port << " in " << config;
        text.replace(at, from.size(), on ? listening : off);
        // The unnamed stream closes at the end of this statement, so the new text is in the file
        // before the master is told to read it.
        std::ofstream(config, std::ios::binary | std::ios::trunc) << text;
        const int master = std::atoi(ReadAll(folder / "run" / "master.pid").c_str());
        // A missing or empty pid file gives 0, and on POSIX a signal to process 0 goes to the
        // sender's whole process group.
        ASSERT_GT(master, 0);
        ASSERT_TRUE(checkcycle_test::Hangup(master)) << "no SIGHUP to " << master;
        // Noted before the wait, so that TearDown switches the service on again even when the wait
        // below runs out.
        m_pop3Off = !on;
        // The master acts on the signal in its own time, so the port is probed every 20 ms for at
        // most 10 s. A fatal failure in here returns from this method only; the calling test goes
        // on.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Listening() != on) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline)
                << "the POP3 port still " << (on ? "refuses" : "answers") << " after 10 s";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Asks only whether a TCP connection comes about; no POP3 is spoken. A socket that cannot be
    // created counts as not listening.
    bool Listening() const {
        afx::CSocket probe;
        const bool connected = probe.Create() && probe.Connect(Env("MOBRIK_DOVECOT_HOST").c_str(),
                                                               static_cast<afx::UINT>(m_port));
        probe.Close();
        return connected;
    }

    // A path the fixture exported, as this build reaches it.
    static fs::path FixturePath(const std::string& unixPath) {
#ifdef _WIN32
        return fs::path("Z:" + unixPath); // Wine shows the Unix root as drive Z:
#else
        return fs::path(unixPath);
#endif
    }

    // A file that cannot be opened reads as empty; SwitchPop3 relies on its assertions to catch
    // that for the configuration and the pid.
    static std::string ReadAll(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // True from the signal that stops the service until the one that starts it again.
    bool m_pop3Off = false;

    int m_port = 0;
    fs::path m_maildir;
};

TEST_F(CheckCycleOnDovecot, MailAddedBetweenChecksIsNewMailWithTheSound) {
    AimAtDovecot(Env("MOBRIK_DOVECOT_PASSWORD"));
    Deliver();
    Check();
    EXPECT_EQ(LastIcon(), res::IDI_NEW_MAIL) << "the first check after start finds one";
    EXPECT_EQ(Cycle().m_nLastCount, 1);

    Cycle().MarkSeen();
    Check();
    EXPECT_EQ(LastIcon(), res::IDI_NO_NEW_MAIL) << "nothing added";

    Deliver();
    Deliver();
    // Emptied right before the check, so that the single sound expected below can only be this
    // check's.
    fake::Events().clear();
    fake::ResetSounds();
    Check();
    EXPECT_EQ(LastIcon(), res::IDI_NEW_MAIL);
    // The count is the whole mailbox, not the new mail: one message from before and two just
    // delivered.
    EXPECT_EQ(Cycle().m_nLastCount, 3);
    ASSERT_EQ(fake::Sounds().played.size(), 1u);
    EXPECT_EQ(fake::Sounds().played[0].resource, res::IDR_NEW_MAIL_WAVE);
    EXPECT_TRUE(fake::MessageBoxes().shown.empty());
}

// Between two checks another program deletes one message and one arrives: the
// count is as before, the ids tell.
TEST_F(CheckCycleOnDovecot, OneDeletedAndOneArrivedIsNewMail) {
    AimAtDovecot(Env("MOBRIK_DOVECOT_PASSWORD"));
    const std::string first = Deliver();
    Deliver();
    Check();
    ASSERT_EQ(fake::Notifications().shown.size(), 1u);
    Cycle().MarkSeen();
    Delete(first);
    // The mailbox goes from two messages to two: 2 - 2 = 0 would mean nothing new by the count. By
    // the ids one message is new, hence the "1" in the notification.
    Deliver("A longer body than the one deleted.");
    fake::ResetNotifications();
    Check();
    EXPECT_EQ(LastIcon(), res::IDI_NEW_MAIL);
    EXPECT_EQ(Cycle().m_nLastCount, 2);
    ASSERT_EQ(fake::Notifications().shown.size(), 1u);
    EXPECT_EQ(fake::Notifications().shown[0].text, "1 new message(s) on 127.0.0.1");
}

// A restart compares with what the cache kept: only mail that came since is new.
TEST_F(CheckCycleOnDovecot, ARestartAnnouncesOnlyWhatCameSince) {
    AimAtDovecot(Env("MOBRIK_DOVECOT_PASSWORD"));
    Deliver();
    Deliver();
    Check();
    // A copy, taken before Restart and put back before the new cycle is armed: it stands for the
    // disk, which outlives the program.
    const auto files = fake::CacheFiles().files;
    Restart();
    fake::CacheFiles().files = files;
    AimAtDovecot(Env("MOBRIK_DOVECOT_PASSWORD"));
    Check();
    // Both messages are still in the mailbox; without the kept files they would be two new ones to
    // a cycle that has just started.
    EXPECT_EQ(LastIcon(), res::IDI_NO_NEW_MAIL);
    EXPECT_TRUE(fake::Notifications().shown.empty());
    Deliver();
    Check();
    ASSERT_EQ(fake::Notifications().shown.size(), 1u);
    EXPECT_EQ(fake::Notifications().shown[0].text, "1 new message(s) on 127.0.0.1");
}

TEST_F(CheckCycleOnDovecot, AWrongPasswordShowsTheBoxThenNoNewMail) {
    AimAtDovecot("not the password");
    // With a message waiting, the count of 0 below comes from the failed login and not from an
    // empty mailbox.
    Deliver();
    Check();
    ASSERT_EQ(fake::MessageBoxes().shown.size(), 1u);
    EXPECT_EQ(fake::MessageBoxes().shown[0].text, "Invalid username/password combination");
    EXPECT_EQ(fake::MessageBoxes().shown[0].caption, "'Mobrik?' Connection Error");
    EXPECT_EQ(LastIcon(), res::IDI_NO_NEW_MAIL);
    EXPECT_EQ(Cycle().m_nLastCount, 0) << "no count: the reference at start stays";
    EXPECT_TRUE(fake::Sounds().played.empty());
    EXPECT_TRUE(fake::Notifications().shown.empty());
}

// A server down for one check (a laptop offline, a server's hiccup): back again, the
// mail already announced is not new mail; mail added meanwhile is.
TEST_F(CheckCycleOnDovecot, AServerDownForOneCheckAnnouncesOnlyMailAddedMeanwhile) {
    AimAtDovecot(Env("MOBRIK_DOVECOT_PASSWORD"));
    Dlg::PlaySound(Window()) = TRUE;
    Deliver();
    Deliver();
    Deliver();
    Check();
    ASSERT_EQ(LastIcon(), res::IDI_NEW_MAIL);
    ASSERT_EQ(fake::Notifications().shown.size(), 1u);
    EXPECT_EQ(fake::Notifications().shown[0].text, "3 new message(s) on 127.0.0.1");

    struct Step {
        const char* name;
        int delivered; // while the server is down
        bool newMail;
        const char* notification;
    };
    // The steps share one mailbox and build on each other: each expects to begin with 3 messages,
    // and the last leaves 4. A step added behind it would have to begin with 4.
    for (const Step step :
         {Step{"nothing added", 0, false, nullptr},
          Step{"one added while down", 1, true, "1 new message(s) on 127.0.0.1"}}) {
        SCOPED_TRACE(step.name);
        Cycle().MarkSeen();
        SwitchPop3(false);
        // Delivery is a matter of files alone, so it works while the POP3 service is down.
        for (int i = 0; i < step.delivered; ++i)
            Deliver();
        fake::ResetNotifications();
        fake::ResetSounds();
        fake::MessageBoxes().shown.clear();
        Check();
        ASSERT_EQ(fake::MessageBoxes().shown.size(), 1u);
        EXPECT_EQ(fake::MessageBoxes().shown[0].text,
                  "Unable to connect to server\nNothing answers on that port of the server.");
        EXPECT_EQ(LastIcon(), res::IDI_NO_NEW_MAIL);
        // The failed check leaves the reference at 3. Had it dropped to 0, the next check would
        // announce all the old messages again.
        EXPECT_EQ(Cycle().m_nLastCount, 3);

        SwitchPop3(true);
        Check();
        EXPECT_EQ(LastIcon(), step.newMail ? res::IDI_NEW_MAIL : res::IDI_NO_NEW_MAIL);
        EXPECT_EQ(Cycle().m_nLastCount, 3 + step.delivered);
        EXPECT_EQ(fake::Sounds().played.size(), step.newMail ? 1u : 0u);
        if (step.notification) {
            ASSERT_EQ(fake::Notifications().shown.size(), 1u);
            EXPECT_EQ(fake::Notifications().shown[0].text, step.notification);
        } else {
            EXPECT_TRUE(fake::Notifications().shown.empty());
        }
        // The boxes were last emptied before the check that failed, so this covers both checks of
        // the step.
        EXPECT_EQ(fake::MessageBoxes().shown.size(), 1u) << "only the check while down failed";
    }
}

TEST_F(CheckCycleOnDovecot, ATickWhileTheBoxIsOpenIsDroppedAndTheNextTickChecks) {
    AimAtDovecot("not the password");
    Deliver();
    int ticksInBox = 0;
    // Runs from within the check that opened the box, so the tick arrives while that check is
    // still unfinished.
    fake::MessageBoxes().whileOpen = [&] {
        // The user takes a while: the box's loop delivers the timer's next tick.
        Tick(app::CHECK_TIMER);
        ++ticksInBox;
    };
    Check();
    // Had the tick started a check of its own, the wrong password would have opened a second box
    // and run the hook again.
    ASSERT_EQ(ticksInBox, 1);
    ASSERT_EQ(fake::MessageBoxes().shown.size(), 1u) << "the box does not come back at once";
    EXPECT_EQ(LastIcon(), res::IDI_NO_NEW_MAIL);
    EXPECT_EQ(Cycle().m_nLastCount, 0) << "no count: the reference at start stays";

    // The password mended, the timer's next tick checks and finds the message.
    AimAtDovecot(Env("MOBRIK_DOVECOT_PASSWORD"));
    Check();
    EXPECT_EQ(fake::MessageBoxes().shown.size(), 1u);
    EXPECT_EQ(LastIcon(), res::IDI_NEW_MAIL);
    EXPECT_EQ(Cycle().m_nLastCount, 1);
}

TEST_F(CheckCycleOnDovecot, AnUnreachableServerIsReportedWithinTheBound) {
    using Clock = std::chrono::steady_clock;
    {
        pop3test::RefusingPort refusing;
        Cycle().Arm("127.0.0.1", refusing.Port(), "mobrik", "secret", 1, app::kFirstCheckDelayMs);
        Tick(app::CHECK_TIMER);
        // The clock starts after the tick and stops before the animation, so only the worker's
        // attempt to connect is measured.
        const auto start = Clock::now();
        FinishWork();
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
        FinishAnimation();
    }
    // Declared outside a block, unlike the refusing port, because Works() is asked again below for
    // the number of boxes.
    pop3test::StalledPort stalled;
    if (stalled.Works()) {
        Cycle().Arm("127.0.0.1", stalled.Port(), "mobrik", "secret", 1, app::kFirstCheckDelayMs);
        Tick(app::CHECK_TIMER);
        const auto start = Clock::now();
        FinishWork();
        const auto took = Clock::now() - start;
        FinishAnimation();
        EXPECT_LT(took, std::chrono::milliseconds(afx::kSocketTimeoutMs + 3000));
        // The lower bound shows that the time-out ended the attempt: a refusal would come back at
        // once. One second early and three seconds late are allowed for.
        EXPECT_GE(took, std::chrono::milliseconds(afx::kSocketTimeoutMs - 1000));
    }
    ASSERT_EQ(fake::MessageBoxes().shown.size(), stalled.Works() ? 2u : 1u);
    // In the order of the two checks above. The loop goes by the boxes shown, so the second reason
    // is compared only where the stalled port worked.
    const char* const reasons[] = {"Nothing answers on that port of the server.",
                                   "The server did not answer in time."};
    for (std::size_t i = 0; i < fake::MessageBoxes().shown.size(); ++i)
        EXPECT_EQ(fake::MessageBoxes().shown[i].text,
                  std::string("Unable to connect to server\n") + reasons[i]);
    EXPECT_EQ(LastIcon(), res::IDI_NO_NEW_MAIL);
    EXPECT_EQ(Cycle().m_nLastCount, 0) << "no count: the reference at start stays";
}

} // namespace
