// The check cycle's refresh for real: oauth::Refresh over HTTPS at the stand-in
// provider (tests/fixtures/with-oauth-provider.sh, its authority handed over as the
// tests' extra one), the refresh token from a sign-in that the test made there, and
// the mailbox a scripted server behind the TLS relay (with-tls-peers.sh).
#include "framework/Https.h"
#include "framework/Redirect.h"
#include "mailcheck/Pop3Client.h"
#include "oauth/Token.h"
#include "tests/checkcycle/SignInSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#ifndef _WIN32
#include <QCoreApplication>
#endif

using namespace checkcycle_test;
using pop3test::Env;
using pop3test::FixturePath;
using pop3test::ScriptedServer;
namespace fs = std::filesystem;

namespace {

// Runs the check cycle with token refreshes that really go over HTTPS to the local provider. SetUp
// replaces the cycle's refresh by a hook that notes each refresh token and passes it to
// oauth::Refresh with the provider's address and authority. SignInAtStandIn obtains a refresh
// token through a whole authorization-code exchange; a test stores it, runs checks, and compares
// the boxes, the tokens used and the token stored afterwards. A file that cannot be read gives an
// empty string.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A proof key of the test's own (its challenge the S256 of the verifier).
constexpr const char* kVerifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
// The two belong together: the challenge goes out with the authorization request, the verifier
// with the code. With only one of them changed, the provider refuses to redeem the code.
constexpr const char* kChallenge = "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM";

class CheckCycleAtTheStandIn : public SignInTest {
protected:
    void SetUp() override {
        SignInTest::SetUp();
        ASSERT_FALSE(Env("MOBRIK_OAUTH_URL").empty())
            << "run under tests/fixtures/with-oauth-provider.sh";
        m_tokenUrl = Env("MOBRIK_OAUTH_URL") + "/token";
        m_authority = ReadFile(FixturePath("MOBRIK_OAUTH_CA_FILE"));
        // The provider's endpoint and the run's authority, which the program never
        // has; the rest of the request as the cycle made it.
        Cycle().m_signInTestHooks.refresh = [this](const oauth::Client& client,
                                                   std::string_view refreshToken,
                                                   const std::atomic<bool>* pCancel) {
            // Noted before the request is made, so a refresh that the provider refuses is in the
            // list too.
            m_provider->refreshTokensUsed.emplace_back(refreshToken);
            oauth::Client atStandIn = client;
            // Read when the refresh runs, not when the hook is set, so a test can point m_tokenUrl
            // elsewhere after SetUp.
            atStandIn.tokenUrl = m_tokenUrl;
            atStandIn.clientSecret = "test-installed-secret";
            atStandIn.extraAuthorityPem = m_authority;
            // Short, so that an endpoint that never answers fails the check well within the 10 s
            // that the stalled test allows.
            atStandIn.nTokenTimeoutMs = 2000;
            return oauth::Refresh(atStandIn, refreshToken, pCancel);
        };
        // The same client id with which SignInAtStandIn obtains its token, since a refresh token
        // is bound to the client it was issued to.
        settings::SaveClientIdOverride(&*m_app, "MOBRIK_STAND_IN_CLIENT_ID", "mobrik-test-client");
    }

    // A sign-in at the stand-in as the stand-in browser's user agrees: its refresh token.
    std::string SignInAtStandIn() {
        // Opened first, because the port it listens on is part of the redirect address in the
        // request. The checks in this method are EXPECTs, as gtest's fatal assertions need a
        // function that returns void.
        afx::CRedirectListener listener;
        EXPECT_TRUE(listener.Open());
        const std::string redirect = "http://127.0.0.1:" + std::to_string(listener.GetPort()) + "/";
        const std::string url = Env("MOBRIK_OAUTH_URL") +
                                "/authorize?response_type=code&client_id=mobrik-test-client"
                                "&redirect_uri=" +
                                std::string(afx::FormEncode(redirect).View()) +
                                "&scope=mail&state=cycle&code_challenge_method=S256"
                                "&code_challenge=" +
                                kChallenge + "&login_hint=jo%40example.org";
        static int number = 0;
        const fs::path request = FixturePath("MOBRIK_OAUTH_BROWSER_INBOX") /
                                 ("cycle-" + std::to_string(++number) + ".url");
        // Written under another name and then renamed, so that the browser never picks up a
        // half-written address.
        std::ofstream(fs::path(request).concat(".partial"), std::ios::binary) << url << '\n';
        fs::rename(fs::path(request).concat(".partial"), request);
        // "cycle" is the state sent in the address above; the listener is given the same value to
        // match the answer to this request.
        const afx::RedirectResult back = listener.Wait("cycle", "page", std::chrono::seconds(20));
        EXPECT_EQ(back.outcome, afx::RedirectOutcome::Answered);
        oauth::Client client;
        client.tokenUrl = m_tokenUrl;
        client.clientId = "mobrik-test-client";
        client.clientSecret = "test-installed-secret";
        client.extraAuthorityPem = m_authority;
        // The redirect address has to be the very string sent with the authorization request, or
        // the provider refuses the code.
        const oauth::TokenResult tokens =
            oauth::RedeemCode(client, back.code.View(), redirect, kVerifier);
        EXPECT_EQ(tokens.failure, oauth::Failure::None)
            << tokens.error << "\n"
            << ReadFile(FixturePath("MOBRIK_OAUTH_LOG"));
        return std::string(tokens.refreshToken.View());
    }
    // Empty both when no sign-in is stored and when the stored one has no refresh token.
    std::string StoredRefreshToken() {
        const auto stored = settings::LoadSignIn(&*m_app);
        return stored ? std::string(stored->strRefreshToken.View()) : std::string();
    }

    std::string m_tokenUrl;
    std::string m_authority;
};

TEST_F(CheckCycleAtTheStandIn, ARotatedTokenIsStoredAndARevokedOneIsToldOnce) {
    const std::string first = SignInAtStandIn();
    ASSERT_FALSE(first.empty());
    ASSERT_TRUE(settings::SaveSignIn(&*m_app, {"Stand-in", kUser, first.c_str()}));

    ScriptedServer server(SignedInMailbox(2));
    // The cycle has no access token yet, so this check first refreshes with the stored token; the
    // provider answers with a new refresh token as well.
    CheckWith(server);
    EXPECT_EQ(Cycle().m_nLastCount, 2);
    EXPECT_TRUE(Boxes().empty());
    const std::string rotated = StoredRefreshToken();
    EXPECT_FALSE(rotated.empty());
    EXPECT_NE(rotated, first) << "the provider's new refresh token is stored";

    // Revoked at the provider: the next refresh is refused for good.
    afx::HttpsRequest revoke;
    revoke.url = Env("MOBRIK_OAUTH_URL") + "/revoke";
    revoke.formBody = "refresh_token=";
    revoke.formBody += afx::FormEncode(rotated);
    revoke.extraAuthorityPem = m_authority;
    // Fatal, because with the token still valid the refresh below would succeed and the rest would
    // test nothing.
    ASSERT_EQ(afx::HttpsPost(revoke).nStatus, 200);
    // The access token is fresh for an hour: a refusal by the server makes it due.
    ScriptedServer refusing({pop3test::Say("+OK ready\r\n"), pop3test::Hear(),
                             pop3test::Say("+OK\r\nSASL XOAUTH2\r\n.\r\n"), pop3test::Hear(),
                             pop3test::Say("+ \r\n"), pop3test::Hear(),
                             pop3test::Say("-ERR expired\r\n")});
    CheckWith(refusing);
    pop3test::RefusingPort nobody;
    // The first of these checks tries the revoked token and shows the box that asks for a new
    // sign-in; the other two must neither refresh nor show anything.
    for (int check = 0; check < 3; ++check)
        CheckAt(nobody.Port());
    EXPECT_EQ(Boxes(),
              (std::vector<std::string>{"The server refused the sign-in", app::kSignInAgain}));
    // Two refreshes for five checks: the first check used the original token, the check after the
    // server's refusal the rotated one. The refused check itself still had its access token in
    // memory.
    EXPECT_EQ(m_provider->refreshTokensUsed, (std::vector<std::string>{first, rotated}))
        << "no refresh after the refusal";
    const std::string log = ReadFile(FixturePath("MOBRIK_OAUTH_LOG"));
    EXPECT_NE(log.find("token grant=refresh_token refused"), std::string::npos) << log;
}

TEST_F(CheckCycleAtTheStandIn, AStalledEndpointFailsTheCheckAndTheSignInIsKept) {
    pop3test::StalledPort stalled;
    if (!stalled.Works())
        GTEST_SKIP() << "this system answers every connection attempt";
    // The hook reads this address at the next refresh. The port takes no connection and refuses
    // none, so only the time-out ends the attempt.
    m_tokenUrl = "https://127.0.0.1:" + std::to_string(stalled.Port()) + "/token";
    pop3test::RefusingPort nobody;
    const auto start = std::chrono::steady_clock::now();
    CheckAt(nobody.Port());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(Boxes(),
              (std::vector<std::string>{std::string(mailcheck::CPop3Client::kConnectFailed) + "\n" +
                                        app::kSignInUnavailable}));
    // No answer is not a refusal: the sign-in must stay usable and its stored token untouched, so
    // that a later check can try again.
    EXPECT_FALSE(Cycle().IsSignInRefused());
    EXPECT_EQ(StoredRefreshToken(), "refresh-1");
}

} // namespace

// A main of its own, because the application object has to exist before the first test runs and
// until the last has ended.
int main(int argc, char** argv) {
#ifndef _WIN32
    QCoreApplication app(argc, argv); // Qt Network's event loop on the worker's thread
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
