// CPop3Client against a real Dovecot POP3 server, started by tests/fixtures/with-dovecot.sh.
#include "mailcheck/Pop3Client.h"

#include "tests/pop3/DovecotMailbox.h"

#include <gtest/gtest.h>

#include <string>

using namespace afx;

namespace {

using pop3test::DovecotMailbox;

class Dovecot : public DovecotMailbox {
protected:
    // One check as the check cycle runs it: the count, or -1.
    int Check(CPop3Client& client, const std::string& password) {
        client.SetServer(m_host.c_str(), m_port);
        client.SetCredentials(m_user.c_str(), password.c_str());
        const BOOL connected = client.Connect();
        const int count = client.Stat();
        EXPECT_EQ(client.Quit(), TRUE);
        return connected ? count : -2;
    }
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
