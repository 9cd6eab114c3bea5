// The check cycle with a stored sign-in against a real Dovecot over TLS, whose oauth2
// passdb validates each access token (tests/fixtures/with-dovecot.sh --tls --oauth);
// the provider's refresh hands out the tokens that the fixture minted.
#include "framework/DataExchange.h"
#include "framework/Resource.h"
#include "res/Resource.h"
#include "tests/checkcycle/SignInSupport.h"
#include "tests/pop3/DovecotMailbox.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

using namespace checkcycle_test;
using pop3test::Env;
using pop3test::FixturePath;

namespace {

class CheckCycleSignInOnDovecot : public SignInTest {
protected:
    void SetUp() override {
        SignInTest::SetUp();
        ASSERT_FALSE(Env("MOBRIK_DOVECOT_OAUTH_TOKENS").empty() ||
                     Env("MOBRIK_DOVECOT_POP3S_PORT").empty())
            << "run under tests/fixtures/with-dovecot.sh --tls --oauth";
        m_user = Env("MOBRIK_DOVECOT_USER");
        StoreSignIn(m_user.c_str());
        const std::string field = "pop3s://127.0.0.1:" + Env("MOBRIK_DOVECOT_POP3S_PORT");
        Cycle().Arm(field.c_str(), 110, m_user.c_str(), "", 1, app::kFirstCheckDelayMs);
    }

    static std::string Token(const char* name) {
        std::ifstream in(FixturePath("MOBRIK_DOVECOT_OAUTH_TOKENS") / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The tip of a check that counted.
    static std::string CountedTip() {
        afx::CString tip;
        afx::AfxFormatString2(tip, res::IDS_TIP_MESSAGES, "0", "");
        return std::string(tip.View().substr(0, tip.View().find(',')));
    }

    std::string m_user;
};

TEST_F(CheckCycleSignInOnDovecot, AnAccessTokenThatDovecotRefusesIsRenewedAndThenKept) {
    const std::string expired = Token("expired");
    const std::string valid = Token("valid");
    ASSERT_FALSE(expired.empty() || valid.empty());
    m_provider->answers = {Tokens(expired.c_str(), "", 3600), Tokens(valid.c_str(), "", 3600)};

    Check();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].rfind("The server refused the sign-in", 0), 0u) << Boxes()[0];
    for (int check = 2; check <= 3; ++check) {
        SCOPED_TRACE(check);
        Check();
        EXPECT_EQ(LastTip().rfind(CountedTip(), 0), 0u) << LastTip();
    }
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(m_provider->refreshTokensUsed.size(), 2u)
        << "renewed after the refusal, then the token in memory is used";
}

} // namespace
