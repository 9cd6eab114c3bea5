// CPop3Client against a real Dovecot POP3 server, started by tests/fixtures/with-dovecot.sh.
#include "mailcheck/MailHeader.h"
#include "mailcheck/Pop3Client.h"

#include "tests/pop3/DovecotMailbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace afx;

namespace {

using pop3test::DovecotMailbox;

class Dovecot : public DovecotMailbox {
protected:
    // One check as the check cycle runs it: the count, or -1.
    int Check(mailcheck::CPop3Client& client, const std::string& password) {
        client.SetServer(m_host.c_str(), m_port);
        client.SetCredentials(m_user.c_str(), password.c_str());
        // Stat and Quit run even when Connect fails, and Quit is expected to return TRUE either
        // way.
        const BOOL connected = client.Connect();
        const int count = client.Stat();
        EXPECT_EQ(client.Quit(), TRUE);
        // A failed Connect gives -2 whatever Stat returned, so it shows apart from the -1 that
        // Stat itself gives without a login.
        return connected ? count : -2;
    }
};

TEST_F(Dovecot, RightPasswordOnAnEmptyMailbox) {
    mailcheck::CPop3Client client;
    EXPECT_EQ(Check(client, m_password), 0);
    EXPECT_EQ(client.GetFailure(), mailcheck::Pop3Failure::None);
}

TEST_F(Dovecot, WrongPasswordFailsTheLogin) {
    mailcheck::CPop3Client client;
    client.SetServer(m_host.c_str(), m_port);
    client.SetCredentials(m_user.c_str(), "not the password");
    EXPECT_EQ(client.Connect(), FALSE);
    EXPECT_EQ(client.GetFailure(), mailcheck::Pop3Failure::PassRefused);
    EXPECT_EQ(client.Stat(), -1);
    EXPECT_EQ(client.Quit(), TRUE);
    // The next login is not held back by the failed one.
    EXPECT_EQ(Check(client, m_password), 0);
}

TEST_F(Dovecot, CountsSeveralMessages) {
    for (int i = 0; i < 3; ++i)
        Deliver();
    mailcheck::CPop3Client client;
    EXPECT_EQ(Check(client, m_password), 3);
}

// One client serves all three checks, each a session of its own, because a POP3 server fixes the
// message list at login. The counts run 1, then 1 + 2 = 3, then 3 again.
TEST_F(Dovecot, SeesMailAddedBetweenTwoChecks) {
    mailcheck::CPop3Client client;
    Deliver();
    EXPECT_EQ(Check(client, m_password), 1);
    Deliver();
    Deliver();
    EXPECT_EQ(Check(client, m_password), 3);
    EXPECT_EQ(Check(client, m_password), 3); // checking reads nothing, deletes nothing
}

// TOP n 0 of real messages: the header block alone, dot-stuffing undone, the
// encoded words as mail programs write them.
TEST_F(Dovecot, TopGivesEachHeaderBlockForTheReader) {
    // The fold between the two adjacent encoded words vanishes in decoding; the space before "aus"
    // comes from the underscore in the second one.
    DeliverBytes("From: =?UTF-8?B?SsO8cmdlbiBNw7xsbGVy?= <j@example.org>\r\n"
                 "Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?=\r\n =?UTF-8?Q?_aus_K=C3=B6ln?=\r\n\r\n"
                 ".a body line with a dot\r\n");
    DeliverBytes("From: \"Doe, Jane\" <jane@example.org>\r\n"
                 "Subject: =?ISO-8859-1?Q?Caf=E9?=\r\n\r\nHello.\r\n");
    // The bytes E2 80 AE are U+202E, the right-to-left override. The expected subject lacks it but
    // keeps the img tag as plain text.
    DeliverBytes("From: =?windows-1251?B?z/Do4uXy?= <p@example.org>\r\n"
                 "Subject: <img src=x> \xE2\x80\xAEtxt.exe\r\n\r\nHello.\r\n");
    mailcheck::CPop3Client client;
    client.SetServer(m_host.c_str(), m_port);
    client.SetCredentials(m_user.c_str(), m_password.c_str());
    ASSERT_EQ(client.Connect(), TRUE);
    ASSERT_EQ(client.Stat(), 3);
    std::vector<std::string> read;
    for (int n = 1; n <= 3; ++n) {
        CString header;
        ASSERT_EQ(client.Top(n, header), TRUE) << n;
        // Only the first message has "body" in its text, so a header added above must not contain
        // that word.
        EXPECT_EQ(std::string(header.View()).find("body"), std::string::npos) << "no body";
        const mailcheck::MailSender sender = mailcheck::ReadMailHeader(header.View());
        read.push_back(sender.strName + ": " + sender.strSubject);
    }
    // Sorting frees the test from the order in which the server numbers the messages. Bytes
    // compare as unsigned, so the name starting with D0 comes last, after "D" and "J".
    std::sort(read.begin(), read.end());
    // The literal is split before "e aus" because a hex escape takes every hex digit that follows:
    // \x9F and "e" would otherwise read as \x9Fe.
    EXPECT_EQ(read, (std::vector<std::string>{
                        "Doe, Jane: Caf\xC3\xA9",
                        "J\xC3\xBCrgen M\xC3\xBCller: Gr\xC3\xBC\xC3\x9F"
                        "e aus K\xC3\xB6ln",
                        "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82: <img src=x> txt.exe",
                    }));
    // A message that is not there: refused, and the conversation goes on.
    CString header;
    // Three messages were delivered, so number 9 does not exist.
    EXPECT_EQ(client.Top(9, header), FALSE);
    EXPECT_EQ(client.GetFailure(), mailcheck::Pop3Failure::TopRefused);
    EXPECT_EQ(client.Stat(), 3);
    EXPECT_EQ(client.Quit(), TRUE);
}

} // namespace
