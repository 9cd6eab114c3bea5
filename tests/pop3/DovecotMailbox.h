// The mailbox of tests/fixtures/with-dovecot.sh, as the tests reach it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace pop3test {

inline std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A path the fixture exported, as this build's file functions reach it.
inline std::filesystem::path FixturePath(const char* name) {
    std::string path = Env(name);
#ifdef _WIN32
    // Wine shows the Unix root as drive Z:.
    if (!path.empty())
        path = "Z:" + path;
#endif
    return std::filesystem::path(path);
}

class DovecotMailbox : public ::testing::Test {
protected:
    void SetUp() override {
        m_host = Env("MOBRIK_DOVECOT_HOST");
        m_port = std::atoi(Env("MOBRIK_DOVECOT_PORT").c_str());
        m_user = Env("MOBRIK_DOVECOT_USER");
        m_password = Env("MOBRIK_DOVECOT_PASSWORD");
        m_maildir = FixturePath("MOBRIK_DOVECOT_MAILDIR");
        ASSERT_FALSE(m_host.empty() || m_port == 0 || m_maildir.empty())
            << "run under tests/fixtures/with-dovecot.sh";
        // Each test starts with an empty mailbox.
        for (const char* folder : {"new", "cur"})
            for (const auto& entry : std::filesystem::directory_iterator(m_maildir / folder))
                std::filesystem::remove(entry.path());
    }

    // One message, dropped into new/ as a delivery agent would.
    void Deliver() {
        static int serial = 0;
        const std::string name = "1700000000." + std::to_string(++serial) + ".mobrik-test";
        const std::filesystem::path temporary = m_maildir / "tmp" / name;
        {
            std::ofstream message(temporary, std::ios::binary);
            message << "From: sender@example.org\r\nTo: " << m_user
                    << "@example.org\r\nSubject: test " << serial << "\r\n\r\nHello.\r\n";
        }
        std::filesystem::rename(temporary, m_maildir / "new" / name);
    }

    // A message of the test's own bytes, dropped in the same way.
    void DeliverBytes(const std::string& bytes) {
        static int serial = 0;
        const std::string name = "1700000001." + std::to_string(++serial) + ".mobrik-bytes";
        const std::filesystem::path temporary = m_maildir / "tmp" / name;
        {
            std::ofstream message(temporary, std::ios::binary);
            message << bytes;
        }
        std::filesystem::rename(temporary, m_maildir / "new" / name);
    }

    std::string m_host;
    int m_port = 0;
    std::string m_user;
    std::string m_password;
    std::filesystem::path m_maildir;
};

} // namespace pop3test
