// The check cycle with a stored sign-in against a real Dovecot over TLS, whose oauth2
// passdb validates each access token (tests/fixtures/with-dovecot.sh --tls --oauth);
// the provider's refresh hands out the tokens that the fixture minted.
#include "framework/DataExchange.h"
#include "framework/Resource.h"
#include "res/Resource.h"
#include "tests/checkcycle/SignInSupport.h"
#include "tests/pop3/DovecotMailbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace checkcycle_test;
using pop3test::Env;

namespace {

class CheckCycleSignInOnDovecot : public SignInTest {
protected:
    void SetUp() override {
        SignInTest::SetUp();
        const std::string port = Env("MOBRIK_DOVECOT_POP3S_PORT");
        m_user = Env("MOBRIK_DOVECOT_USER");
        m_expired = MintedToken("expired");
        m_valid = MintedToken("valid");
        ASSERT_FALSE(port.empty() || m_expired.empty() || m_valid.empty())
            << "run under tests/fixtures/with-dovecot.sh --tls --oauth";
        StoreSignIn(m_user.c_str());
        Cycle().Arm(("pop3s://127.0.0.1:" + port).c_str(), 110, m_user.c_str(), "", 1,
                    app::kFirstCheckDelayMs);
    }

    // A token that the fixture minted for the run (empty where there is none).
    static std::string MintedToken(const char* name) {
        const std::string folder = Env("MOBRIK_DOVECOT_OAUTH_TOKENS");
        std::ifstream in(std::filesystem::path(folder) / name, std::ios::binary);
        return folder.empty() ? std::string() : std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The tip of a check that counted.
    static std::string CountedTip() {
        afx::CString tip;
        afx::AfxFormatString2(tip, res::IDS_TIP_MESSAGES, "0", "");
        return std::string(tip.View().substr(0, tip.View().find(',')));
    }

    std::string m_user;
    std::string m_expired;
    std::string m_valid;
};

TEST_F(CheckCycleSignInOnDovecot, AnAccessTokenThatDovecotRefusesIsRenewedAndThenKept) {
    m_provider->answers = {Tokens(m_expired.c_str(), "", 3600), Tokens(m_valid.c_str(), "", 3600)};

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
