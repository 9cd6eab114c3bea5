// The check cycle with the real POP3 client against a real Dovecot POP3 server,
// started by tests/fixtures/with-dovecot.sh; tray, timers, pauses, boxes and sound
// are recording fakes.
#include "framework/Socket.h"
#include "tests/checkcycle/CheckCycleSupport.h"
#include "tests/pop3/ScriptedServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace afx;

using namespace checkcycle_test;
namespace fs = std::filesystem;

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

class CheckCycleOnDovecot : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        m_port = std::atoi(Env("MOBRIK_DOVECOT_PORT").c_str());
        std::string maildir = Env("MOBRIK_DOVECOT_MAILDIR");
        ASSERT_FALSE(Env("MOBRIK_DOVECOT_HOST").empty() || m_port == 0 || maildir.empty())
            << "run under tests/fixtures/with-dovecot.sh";
#ifdef _WIN32
        maildir = "Z:" + maildir; // Wine shows the Unix root as drive Z:
#endif
        m_maildir = fs::path(maildir);
        for (const char* folder : {"new", "cur"})
            for (const auto& entry : fs::directory_iterator(m_maildir / folder))
                fs::remove(entry.path());
    }

    // The account of the fixture, with this password.
    void AimAtDovecot(const std::string& password) {
        Window().m_pop3.SetServer(Env("MOBRIK_DOVECOT_HOST").c_str(), m_port);
        Window().m_pop3.SetCredentials(Env("MOBRIK_DOVECOT_USER").c_str(), password.c_str());
    }

    // One message, dropped into new/ as a delivery agent would.
    void Deliver() {
        static int serial = 0;
        const std::string name = "1700000100." + std::to_string(++serial) + ".mobrik-cycle";
        const fs::path temporary = m_maildir / "tmp" / name;
        {
            std::ofstream message(temporary, std::ios::binary);
            message << "From: sender@example.org\r\nSubject: test " << serial
                    << "\r\n\r\nHello.\r\n";
        }
        fs::rename(temporary, m_maildir / "new" / name);
    }

    int m_port = 0;
    fs::path m_maildir;
};

TEST_F(CheckCycleOnDovecot, MailAddedBetweenChecksIsNewMailWithTheSound) {
    AimAtDovecot(Env("MOBRIK_DOVECOT_PASSWORD"));
    Deliver();
    Tick(app::CHECK_TIMER);
    EXPECT_EQ(LastIcon(), res::IDI_NEW_MAIL) << "the first check after start finds one";
    EXPECT_EQ(Window().m_nLastCount, 1);

    Tick(app::CHECK_TIMER);
    EXPECT_EQ(LastIcon(), res::IDI_NO_NEW_MAIL) << "nothing added";

    Deliver();
    Deliver();
    fake::Events().clear();
    fake::ResetSounds();
    Tick(app::CHECK_TIMER);
    EXPECT_EQ(LastIcon(), res::IDI_NEW_MAIL);
    EXPECT_EQ(Window().m_nLastCount, 3);
    ASSERT_EQ(fake::Sounds().played.size(), 1u);
    EXPECT_EQ(fake::Sounds().played[0].resource, res::IDR_NEW_MAIL_WAVE);
    EXPECT_TRUE(fake::MessageBoxes().shown.empty());
}

TEST_F(CheckCycleOnDovecot, AWrongPasswordShowsTheBoxThenNoNewMail) {
    AimAtDovecot("not the password");
    Deliver();
    Tick(app::CHECK_TIMER);
    ASSERT_EQ(fake::MessageBoxes().shown.size(), 1u);
    EXPECT_EQ(fake::MessageBoxes().shown[0].text, "Invalid username/password combination");
    EXPECT_EQ(fake::MessageBoxes().shown[0].caption, "'Mobrik?' Connection Error");
    EXPECT_EQ(LastIcon(), res::IDI_NO_NEW_MAIL);
    EXPECT_EQ(Window().m_nLastCount, -1);
    EXPECT_TRUE(fake::Sounds().played.empty());
}

TEST_F(CheckCycleOnDovecot, ATickWhileTheBoxIsOpenIsDroppedAndTheNextTickChecks) {
    AimAtDovecot("not the password");
    Deliver();
    int ticksInBox = 0;
    fake::MessageBoxes().whileOpen = [&] {
        // The user takes a while: the box's loop delivers the timer's next tick.
        Tick(app::CHECK_TIMER);
        ++ticksInBox;
    };
    Tick(app::CHECK_TIMER);
    ASSERT_EQ(ticksInBox, 1);
    ASSERT_EQ(fake::MessageBoxes().shown.size(), 1u) << "the box does not come back at once";
    EXPECT_EQ(LastIcon(), res::IDI_NO_NEW_MAIL);
    EXPECT_EQ(Window().m_nLastCount, -1);

    // The password mended, the timer's next tick checks and finds the message.
    AimAtDovecot(Env("MOBRIK_DOVECOT_PASSWORD"));
    Tick(app::CHECK_TIMER);
    EXPECT_EQ(fake::MessageBoxes().shown.size(), 1u);
    EXPECT_EQ(LastIcon(), res::IDI_NEW_MAIL);
    EXPECT_EQ(Window().m_nLastCount, 1);
}

TEST_F(CheckCycleOnDovecot, AnUnreachableServerIsReportedWithinTheBound) {
    using Clock = std::chrono::steady_clock;
    {
        pop3test::RefusingPort refusing;
        Window().m_pop3.SetServer("127.0.0.1", refusing.Port());
        const auto start = Clock::now();
        Tick(app::CHECK_TIMER);
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    }
    pop3test::StalledPort stalled;
    if (stalled.Works()) {
        Window().m_pop3.SetServer("127.0.0.1", stalled.Port());
        const auto start = Clock::now();
        Tick(app::CHECK_TIMER);
        const auto took = Clock::now() - start;
        EXPECT_LT(took, std::chrono::milliseconds(afx::kSocketTimeoutMs + 3000));
        EXPECT_GE(took, std::chrono::milliseconds(afx::kSocketTimeoutMs - 1000));
    }
    ASSERT_EQ(fake::MessageBoxes().shown.size(), stalled.Works() ? 2u : 1u);
    for (const fake::ShownBox& box : fake::MessageBoxes().shown)
        EXPECT_EQ(box.text, "Unable to connect to server");
    EXPECT_EQ(LastIcon(), res::IDI_NO_NEW_MAIL);
    EXPECT_EQ(Window().m_nLastCount, -1);
}

} // namespace
