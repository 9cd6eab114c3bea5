// The sign-in against the stand-in provider (tests/fixtures/with-oauth-provider.sh)
// over HTTPS with the run's own authority, handed to the oauth library as a test's
// extra authority; the browser is the stand-in that follows the provider's page to
// the program's loopback listener. The browser is opened through the recording
// launch fake: the test hands what it was given to the stand-in.
#include "oauth/Authorize.h"
#include "oauth/Pkce.h"
#include "oauth/SignIn.h"
#include "oauth/Token.h"

#include "framework/Https.h"
#include "framework/Redirect.h"
#include "res/Resource.h"
#include "tests/fakes/FakeLaunch.h"
#include "tests/oauth/StandIn.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

using namespace oauth;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;
using testsupport::PumpUntil;
namespace fs = std::filesystem;

namespace {

using oauthtest::Browser;
using oauthtest::Env;
using oauthtest::FixturePath;
using oauthtest::ReadFile;
using oauthtest::SignInWindow;
using oauthtest::StandInClient;

class SignIn : public ::testing::Test {
protected:
    void SetUp() override { fake::ResetLaunch(); }

    // Starts a sign-in as the user named, and hands the opened page to the browser.
    void Start(const Client& client, const std::string& login, bool noise = false) {
        ASSERT_EQ(window.signIn.Start(client, login, window.GetSafeHwnd()), Failure::None);
        // Exactly one request since the last reset, so that index 0 below exists and is this
        // sign-in's page.
        ASSERT_EQ(fake::Launch().requests.size(), 1u);
        EXPECT_EQ(fake::Launch().requests[0].what, "OpenWebAddress");
        browser.Open(fake::Launch().requests[0].text, noise);
    }
    // The default of 30 s is longer than the 20 s a StandInClient gives the sign-in, so one that
    // runs out can still report that itself. If no result comes, value_or gives the caller a
    // default TokenResult to check instead of reading an empty optional.
    TokenResult Finish(milliseconds span = milliseconds(30000)) {
        EXPECT_TRUE(PumpUntil([&] { return window.result.has_value(); }, span));
        return window.result.value_or(TokenResult());
    }

    SignInWindow window;
    Browser browser;
};

TEST_F(SignIn, TheUsersAgreementBringsTokensAndTheBrowserAPageToClose) {
    for (const bool noise : {false, true}) {
        SCOPED_TRACE(noise ? "with other requests first" : "alone");
        // Left in place, the first round's result would satisfy Finish at once in the second.
        window.result.reset();
        fake::ResetLaunch();
        Start(StandInClient(), "jane@example.org", noise);
        const TokenResult result = Finish();
        EXPECT_EQ(result.failure, Failure::None) << result.error;
        EXPECT_EQ(result.accessToken.View().substr(0, 3), "at-");
        EXPECT_FALSE(result.refreshToken.IsEmpty());
        EXPECT_EQ(result.expiresIn, seconds(3599));
        // The window's message and the browser's done file arrive independently, so the tokens may
        // be here before the page has been noted.
        ASSERT_TRUE(PumpUntil([&] { return !browser.Outcome().empty(); }, milliseconds(10000)));
        const std::string outcome = browser.Outcome();
        EXPECT_EQ(outcome.substr(0, 12), "program 200 ") << outcome;
        afx::CString closeText;
        closeText.LoadString(res::IDS_SIGN_IN_PAGE_TEXT);
        EXPECT_NE(outcome.find(std::string(closeText.View())), std::string::npos) << outcome;
    }
    const std::string log = ReadFile(FixturePath("MOBRIK_OAUTH_LOG"));
    EXPECT_NE(log.find("authorize login=jane@example.org problems=none"), std::string::npos) << log;
    EXPECT_NE(log.find("token grant=authorization_code login=jane@example.org"), std::string::npos)
        << log;
}

TEST_F(SignIn, AProviderThatFailsGivesTheFailureAndNoTokens) {
    struct Case {
        const char* login;
        Failure failure;
        const char* error;
    };
    const Case cases[] = {
        {"deny@example.org", Failure::Declined, "access_denied"},
        {"fail500@example.org", Failure::ServerError, ""},
        {"badjson@example.org", Failure::BadResponse, ""},
        // The token endpoint accepts and never answers.
        {"stall@example.org", Failure::TimedOut, ""},
        // The browser comes back with another state: the sign-in waits on, to its end.
        {"wrongstate@example.org", Failure::TimedOut, ""},
    };
    // The wrongstate row never gets as far as a token request, so the 4 s for the sign-in end it;
    // the 2 s token timeout is for the stalled exchange.
    Client client = StandInClient();
    client.nTokenTimeoutMs = 2000;
    client.signInTimeout = seconds(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.login);
        window.result.reset();
        fake::ResetLaunch();
        const Clock::time_point start = Clock::now();
        Start(client, c.login);
        const TokenResult result = Finish();
        EXPECT_EQ(result.failure, c.failure);
        EXPECT_EQ(result.error, c.error);
        EXPECT_TRUE(result.accessToken.IsEmpty());
        EXPECT_TRUE(result.refreshToken.IsEmpty());
        // 15 s lies above the 4 s set here and below StandInClient's usual 20 s, so a sign-in that
        // ignored the shorter limit would be noticed.
        EXPECT_LT(Clock::now() - start, seconds(15));
    }
}

TEST_F(SignIn, CancelEndsItAtOnceAndTheWindowNeverWaits) {
    Client client = StandInClient();
    // 60 s is far beyond the 5 s that Finish waits here, so the result can come only from Cancel.
    client.signInTimeout = seconds(60);
    ASSERT_EQ(window.signIn.Start(client, "jane@example.org", window.GetSafeHwnd()), Failure::None);
    // No browser: the user is still reading the provider's page.
    ASSERT_TRUE(PumpUntil([] { return false; }, milliseconds(200)) == false);
    const Clock::time_point cancel = Clock::now();
    window.signIn.Cancel();
    // Cancel may not wait for the sign-in to wind down: it returns within 100 ms and the result
    // follows by message.
    EXPECT_LT(Clock::now() - cancel, milliseconds(100));
    const TokenResult result = Finish(milliseconds(5000));
    EXPECT_EQ(result.failure, Failure::Cancelled);
    EXPECT_LT(Clock::now() - cancel, milliseconds(2000));
    EXPECT_EQ(window.messages, 1);
}

TEST_F(SignIn, CancelDuringAStalledExchangeEndsItWithoutTokens) {
    Client client = StandInClient();
    client.nTokenTimeoutMs = 4000;
    Start(client, "stall@example.org");
    const fs::path log = FixturePath("MOBRIK_OAUTH_LOG");
    // The provider's log is the sign that the token request has arrived; cancelling sooner would
    // test the wait for the browser instead.
    ASSERT_TRUE(PumpUntil(
        [&] {
            return ReadFile(log).find("token grant=authorization_code login=stall@") !=
                   std::string::npos;
        },
        milliseconds(10000)));
    const Clock::time_point cancel = Clock::now();
    window.signIn.Cancel();
    EXPECT_LT(Clock::now() - cancel, milliseconds(100));
    const TokenResult result = Finish(milliseconds(10000));
    EXPECT_EQ(result.failure, Failure::Cancelled);
    EXPECT_TRUE(result.accessToken.IsEmpty());
#ifdef _WIN32
    // WinHTTP's synchronous waits end at their own timeout, the request's deadline.
    EXPECT_LT(Clock::now() - cancel, milliseconds(client.nTokenTimeoutMs + 2000));
#else
    // Far less than the 4 s token timeout, so it is the cancel and not the timeout that ends the
    // exchange.
    EXPECT_LT(Clock::now() - cancel, milliseconds(1000));
#endif
}

TEST_F(SignIn, WithoutAClientIdNothingStarts) {
    Client client = StandInClient();
    client.clientId.clear();
    EXPECT_EQ(window.signIn.Start(client, "jane@example.org", window.GetSafeHwnd()),
              Failure::NoClientId);
    EXPECT_TRUE(fake::Launch().requests.empty());
    EXPECT_FALSE(window.signIn.IsRunning());
}

TEST_F(SignIn, ABrowserThatCannotOpenEndsItWithoutAMessage) {
    fake::Launch().result = 0;
    EXPECT_EQ(window.signIn.Start(StandInClient(), "jane@example.org", window.GetSafeHwnd()),
              Failure::NoBrowser);
    // Start has already returned the failure, so a message would report the same end twice; 500 ms
    // of pumping gives a late one time to show.
    EXPECT_FALSE(PumpUntil([&] { return window.messages > 0; }, milliseconds(500)));
}

// The token endpoint's own checks, with a code that the test's listener got.
class TokenEndpoint : public ::testing::Test {
protected:
    // A code for this proof key, from a sign-in at the provider.
    afx::CString Code(const Client& client, const Pkce& pkce, std::string& redirectUri) {
        // The listener opens first because its port is part of the redirect address, which goes
        // into the page's address and, through redirectUri, into the later redemption.
        afx::CRedirectListener listener;
        EXPECT_TRUE(listener.Open());
        redirectUri = RedirectUri(listener.GetPort());
        const std::string state = RandomToken();
        // Open only leaves a file for the browser and returns, so this thread is free to block in
        // Wait.
        browser.Open(AuthorizeUrl(client, redirectUri, state, pkce.challenge, "tok@example.org"));
        const afx::RedirectResult back = listener.Wait(state, "page", seconds(20));
        EXPECT_EQ(back.outcome, afx::RedirectOutcome::Answered);
        return back.code;
    }
    Browser browser;
};

TEST_F(TokenEndpoint, ACodeGoesWithItsVerifierOnceAndARefreshTokenUntilRevoked) {
    const Client client = StandInClient();
    const Pkce pkce = MakePkce();
    std::string redirectUri;
    const afx::CString code = Code(client, pkce, redirectUri);
    ASSERT_FALSE(code.IsEmpty());
    const Pkce other = MakePkce();
    TokenResult result = RedeemCode(client, code.View(), redirectUri, other.verifier.View());
    EXPECT_EQ(result.failure, Failure::InvalidGrant) << "another verifier";

    // A fresh code, so that the success below does not depend on what the refused attempt did to
    // the first.
    const afx::CString second = Code(client, pkce, redirectUri);
    result = RedeemCode(client, second.View(), redirectUri, pkce.verifier.View());
    ASSERT_EQ(result.failure, Failure::None) << result.error;
    // Kept out of result, which still holds the tokens that the refresh below needs.
    EXPECT_EQ(RedeemCode(client, second.View(), redirectUri, pkce.verifier.View()).failure,
              Failure::InvalidGrant)
        << "a code used once";

    const TokenResult refreshed = Refresh(client, result.refreshToken.View());
    ASSERT_EQ(refreshed.failure, Failure::None) << refreshed.error;
    EXPECT_FALSE(refreshed.accessToken.IsEmpty());
    EXPECT_NE(refreshed.accessToken.View(), result.accessToken.View());

    afx::HttpsRequest revoke;
    revoke.url = Env("MOBRIK_OAUTH_URL") + "/revoke";
    revoke.formBody =
        afx::CString("refresh_token=") + afx::FormEncode(refreshed.refreshToken.View());
    revoke.extraAuthorityPem = client.extraAuthorityPem;
    ASSERT_EQ(afx::HttpsPost(revoke).nStatus, 200);
    const TokenResult refused = Refresh(client, refreshed.refreshToken.View());
    EXPECT_EQ(refused.failure, Failure::InvalidGrant);
    EXPECT_EQ(refused.error, "invalid_grant");
}

TEST(Https, TrustsNoAuthorityButTheSystemsUnlessGivenOne) {
    Client client = StandInClient();
    // Without the run's authority the certificate cannot be verified, and the connection fails
    // before the refresh token is looked at.
    client.extraAuthorityPem.clear();
    EXPECT_EQ(Refresh(client, "any").failure, Failure::Certificate);

    afx::HttpsRequest plain;
    plain.url = "http://127.0.0.1:1/token";
    EXPECT_EQ(afx::HttpsPost(plain).failure, afx::HttpsFailure::BadAddress);

    // A port where nothing listens: the provider's, once the test's listener has closed.
    unsigned closedPort = 0;
    {
        // The inner scope destroys the listener, which frees the port while its number is kept.
        afx::CRedirectListener listener;
        ASSERT_TRUE(listener.Open());
        closedPort = listener.GetPort();
    }
    // A new client brings the authority back, so the closed port is the one thing that can fail.
    client = StandInClient();
    client.tokenUrl = "https://127.0.0.1:" + std::to_string(closedPort) + "/token";
    EXPECT_EQ(Refresh(client, "any").failure, Failure::Unreachable);
}

} // namespace
