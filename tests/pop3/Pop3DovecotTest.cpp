// CPop3Client against a real Dovecot POP3 server, started by tests/fixtures/with-dovecot.sh.
#include "mailcheck/Pop3Client.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

class Dovecot : public ::testing::Test {
protected:
    void SetUp() override {
        m_host = Env("MOBRIK_DOVECOT_HOST");
        m_port = std::atoi(Env("MOBRIK_DOVECOT_PORT").c_str());
        m_user = Env("MOBRIK_DOVECOT_USER");
        m_password = Env("MOBRIK_DOVECOT_PASSWORD");
        std::string maildir = Env("MOBRIK_DOVECOT_MAILDIR");
        ASSERT_FALSE(m_host.empty() || m_port == 0 || maildir.empty())
            << "run under tests/fixtures/with-dovecot.sh";
#ifdef _WIN32
        // Wine shows the Unix root as drive Z:.
        maildir = "Z:" + maildir;
#endif
        m_maildir = fs::path(maildir);
        // Each test starts with an empty mailbox.
        for (const char* folder : {"new", "cur"})
            for (const auto& entry : fs::directory_iterator(m_maildir / folder))
                fs::remove(entry.path());
    }

    // One message, dropped into new/ as a delivery agent would.
    void Deliver() {
        static int serial = 0;
        const std::string name = "1700000000." + std::to_string(++serial) + ".mobrik-test";
        const fs::path temporary = m_maildir / "tmp" / name;
        {
            std::ofstream message(temporary, std::ios::binary);
            message << "From: sender@example.org\r\nTo: " << m_user
                    << "@example.org\r\nSubject: test " << serial << "\r\n\r\nHello.\r\n";
        }
        fs::rename(temporary, m_maildir / "new" / name);
    }

    // One check as the check cycle runs it: the count, or -1.
    int Check(CPop3Client& client, const std::string& password) {
        client.SetServer(m_host.c_str(), m_port);
        client.SetCredentials(m_user.c_str(), password.c_str());
        const BOOL connected = client.Connect();
        const int count = client.Stat();
        EXPECT_EQ(client.Quit(), TRUE);
        return connected ? count : -2;
    }

    std::string m_host;
    int m_port = 0;
    std::string m_user;
    std::string m_password;
    fs::path m_maildir;
};

TEST_F(Dovecot, RightPasswordOnAnEmptyMailbox) {
    CPop3Client client;
    EXPECT_EQ(Check(client, m_password), 0);
    EXPECT_EQ(std::string(client.GetError()), "");
}

TEST_F(Dovecot, WrongPasswordFailsTheLogin) {
    CPop3Client client;
    client.SetServer(m_host.c_str(), m_port);
    client.SetCredentials(m_user.c_str(), "not the password");
    EXPECT_EQ(client.Connect(), FALSE);
    EXPECT_EQ(std::string(client.GetError()), "Invalid username/password combination");
    EXPECT_EQ(client.Stat(), -1);
    EXPECT_EQ(client.Quit(), TRUE);
    // The next login is not held back by the failed one.
    EXPECT_EQ(Check(client, m_password), 0);
}

TEST_F(Dovecot, CountsSeveralMessages) {
    for (int i = 0; i < 3; ++i)
        Deliver();
    CPop3Client client;
    EXPECT_EQ(Check(client, m_password), 3);
}

TEST_F(Dovecot, SeesMailAddedBetweenTwoChecks) {
    CPop3Client client;
    Deliver();
    EXPECT_EQ(Check(client, m_password), 1);
    Deliver();
    Deliver();
    EXPECT_EQ(Check(client, m_password), 3);
    EXPECT_EQ(Check(client, m_password), 3); // checking reads nothing, deletes nothing
}

} // namespace
