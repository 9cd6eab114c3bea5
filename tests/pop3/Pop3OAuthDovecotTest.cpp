// CPop3Client's sign-in with an access token against a real Dovecot over TLS
// (tests/fixtures/with-dovecot.sh --tls --oauth, or --oauth-only oauthbearer): its
// oauth2 passdb checks each token (a JWT) against the run's HS256 key, and the
// fixture minted tokens that pass and tokens that do not.
#include "mailcheck/Pop3Client.h"

#include "tests/pop3/DovecotMailbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

using namespace afx;

namespace {

using pop3test::DovecotMailbox;
using pop3test::Env;
using pop3test::FixturePath;

class DovecotOAuth : public DovecotMailbox {
protected:
    void SetUp() override {
        DovecotMailbox::SetUp();
        ASSERT_FALSE(Env("MOBRIK_DOVECOT_OAUTH_TOKENS").empty() ||
                     Env("MOBRIK_DOVECOT_POP3S_PORT").empty())
            << "run under tests/fixtures/with-dovecot.sh --tls --oauth";
    }

    static std::string Token(const char* name) {
        std::ifstream in(FixturePath("MOBRIK_DOVECOT_OAUTH_TOKENS") / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The mechanism the client should choose: XOAUTH2 where it is offered.
    static std::string Mechanism() {
        return Env("MOBRIK_DOVECOT_OAUTH_MECHANISMS").find("XOAUTH2") != std::string::npos
                   ? "XOAUTH2"
                   : "OAUTHBEARER";
    }

    // Whether Dovecot logged a login by that mechanism (the login process writes its
    // line as the connection ends).
    static bool LoggedInBy(const std::string& mechanism) {
        const std::string method = "method=" + mechanism + ",";
        for (int i = 0; i < 100; ++i) {
            if (i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::ifstream log(FixturePath("MOBRIK_DOVECOT_LOG"));
            for (std::string line; std::getline(log, line);)
                if (line.find("Login: ") != std::string::npos &&
                    line.find(method) != std::string::npos)
                    return true;
        }
        return false;
    }

    void Aim(mailcheck::CPop3Client& client, const std::string& token) const {
        client.SetServer(("pop3s://127.0.0.1:" + Env("MOBRIK_DOVECOT_POP3S_PORT")).c_str(), 110);
        client.SetCredentials(m_user.c_str(), "not the password");
        client.SetBearerToken(token.c_str());
    }
};

TEST_F(DovecotOAuth, AValidTokenChecksTheMailbox) {
    Deliver();
    Deliver();
    // "long" is about 5,800 bytes: near the most that Dovecot takes.
    for (const char* name : {"valid", "long"}) {
        SCOPED_TRACE(name);
        const std::string token = Token(name);
        ASSERT_FALSE(token.empty());
        mailcheck::CPop3Client client;
        Aim(client, token);
        ASSERT_EQ(client.Connect(), TRUE) << client.GetError().View();
        EXPECT_EQ(client.Stat(), 2);
        EXPECT_EQ(client.Quit(), TRUE);
        EXPECT_EQ(client.GetFailure(), mailcheck::Pop3Failure::None);
    }
    EXPECT_TRUE(LoggedInBy(Mechanism())) << Mechanism();
}

TEST_F(DovecotOAuth, RefusedTokensSayWhy) {
    // Dovecot refuses with a challenge, then "-ERR": its JSON's status is "401" after
    // XOAUTH2 (Google's form), "invalid_token" after OAUTHBEARER (RFC 7628's).
    const std::string refused = Mechanism() == "XOAUTH2" ? "401" : "invalid_token";
    struct Case {
        const char* token;
        mailcheck::Pop3Failure failure;
        std::string status;
    };
    const Case cases[] = {
        {"expired", mailcheck::Pop3Failure::TokenRefused, refused},
        {"wrong-key", mailcheck::Pop3Failure::TokenRefused, refused},
        {"other-user", mailcheck::Pop3Failure::TokenRefused, refused},
        // Beyond its limit Dovecot closes without a word.
        {"too-long", mailcheck::Pop3Failure::SocketError, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        mailcheck::CPop3Client client;
        Aim(client, Token(c.token));
        EXPECT_EQ(client.Connect(), FALSE);
        EXPECT_EQ(client.GetFailure(), c.failure) << client.GetError().View();
        EXPECT_EQ(std::string(client.GetSignInStatus().View()), c.status);
        EXPECT_EQ(client.Stat(), -1);
        EXPECT_EQ(client.Quit(), TRUE);
    }
    // After the refusals the mailbox takes a good token at once.
    mailcheck::CPop3Client client;
    Aim(client, Token("valid"));
    EXPECT_EQ(client.Connect(), TRUE) << client.GetError().View();
}

TEST_F(DovecotOAuth, ThePlainPortIsNeverTried) {
    mailcheck::CPop3Client client;
    client.SetServer(m_host.c_str(), m_port);
    client.SetCredentials(m_user.c_str(), "");
    client.SetBearerToken(Token("valid").c_str());
    EXPECT_EQ(client.Connect(), FALSE);
    EXPECT_EQ(client.GetFailure(), mailcheck::Pop3Failure::TokenNeedsTls);
    // And without the token the password signs in there as before.
    mailcheck::CPop3Client password;
    password.SetServer(m_host.c_str(), m_port);
    password.SetCredentials(m_user.c_str(), m_password.c_str());
    EXPECT_EQ(password.Connect(), TRUE) << password.GetError().View();
}

} // namespace
