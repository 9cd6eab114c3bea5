// The sign-in's parts that need no provider: the proof key, the authorize URL, the
// token endpoint's answers read, the access token's lifetime, and the loopback
// listener for the browser's way back, driven over real sockets.
#include "oauth/AccessToken.h"
#include "oauth/Authorize.h"
#include "oauth/ClientIds.h"
#include "oauth/Pkce.h"
#include "oauth/Token.h"

#include "framework/Redirect.h"
#include "framework/Socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

using namespace oauth;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

// The RFC's example pair pins the whole chain, from the hash to its text form. The short cases
// after it then show where an error in the encoding would lie.
TEST(Pkce, ChallengeIsTheStandardsS256) {
    // RFC 7636, appendix B.
    EXPECT_EQ(S256Challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    // No "=" padding is added for short input: the one byte of "f" gives two characters, "Zg", and
    // the two bytes of "fo" give three.
    EXPECT_EQ(Base64Url(""), "");
    EXPECT_EQ(Base64Url("f"), "Zg");
    EXPECT_EQ(Base64Url("fo"), "Zm8");
    // The bytes fb ff split into the six-bit values 62, 63 and 60. The first two are where the URL
    // alphabet differs, with "-" and "_" in place of "+" and "/".
    EXPECT_EQ(Base64Url("\xfb\xff"), "-_8");
}

TEST(Pkce, VerifiersAreLongUnreservedAndNeverTheSame) {
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const Pkce pkce = MakePkce();
        const std::string verifier(pkce.verifier.View());
        // RFC 7636 allows a verifier 43 to 128 characters. 43 is also the length of 32 bytes in
        // unpadded base64url.
        ASSERT_GE(verifier.size(), 43u);
        ASSERT_LE(verifier.size(), 128u);
        EXPECT_EQ(verifier.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                             "0123456789-._~"),
                  std::string::npos)
            << verifier;
        EXPECT_EQ(pkce.challenge, S256Challenge(verifier));
        // insert() reports false in second when the set already holds the value, so each verifier
        // is compared with all those before it.
        EXPECT_TRUE(seen.insert(verifier).second) << "a verifier came twice";
    }
    EXPECT_NE(RandomToken(), RandomToken());
}

TEST(AuthorizeUrl, CarriesEveryParameterEncodedAndTheHintOnlyWhenGiven) {
    Client client;
    client.authorizeUrl = "https://login.example/oauth2/v2.0/authorize";
    client.clientId = "id-1";
    client.scope = "https://mail.example/POP offline_access";
    const std::string redirect = RedirectUri(49152);
    // The address is spelled out here because the later checks compare only against what
    // RedirectUri itself returned.
    EXPECT_EQ(redirect, "http://127.0.0.1:49152/");
    const std::string url = AuthorizeUrl(client, redirect, "st&te", "chal", "jane+x@example.org");
    const std::string prefix = client.authorizeUrl + "?";
    ASSERT_EQ(url.substr(0, prefix.size()), prefix);
    const std::string query = url.substr(prefix.size());
    // "&" and "=" are left out of this list because they separate the parameters. A raw "&" inside
    // a value shows up below instead, where "st&te" would be cut short.
    EXPECT_EQ(query.find_first_of(" +:/@"), std::string::npos) << "every reserved byte encoded";
    struct Expected {
        const char* name;
        std::string value;
    };
    // Reading each value back through the decoder tests the content without fixing the order of
    // the parameters or the case of the hex digits.
    for (const Expected& e :
         {Expected{"response_type", "code"}, Expected{"client_id", "id-1"},
          Expected{"redirect_uri", redirect}, Expected{"scope", client.scope},
          Expected{"state", "st&te"}, Expected{"code_challenge", "chal"},
          Expected{"code_challenge_method", "S256"}, Expected{"login_hint", "jane+x@example.org"}})
        EXPECT_EQ(afx::QueryParameter(query, e.name).View(), e.value) << e.name;

    // An authorize URL that already has a query must be continued with "&", not with a second "?".
    // The extra parameters are expected as they were given, their "=" and "&" unencoded, since
    // they are name and value pairs already.
    client.authorizeUrl += "?tenant=common";
    client.authorizeExtra = "access_type=offline&prompt=consent";
    const std::string other = AuthorizeUrl(client, redirect, "s", "c", "");
    EXPECT_EQ(other.find("login_hint"), std::string::npos);
    EXPECT_NE(other.find("?tenant=common&response_type=code&"), std::string::npos) << other;
    EXPECT_NE(other.find("&access_type=offline&prompt=consent"), std::string::npos) << other;
}

TEST(TokenResponse, IsReadIntoTokensOrTheFailureTheUserIsTold) {
    struct Case {
        int status;
        const char* body;
        Failure failure;
        const char* error;
        const char* access;
        const char* refresh;
        long long expiresIn;
    };
    // Status and body decide together. A 503 with a JSON error is the provider's own answer, while
    // a 500 with an HTML page is a server failure, and a 200 without a usable access token is a
    // bad response. In the cleaned error code, spaces, brackets, the slash and the line break go
    // but letters stay, so the tags leave their "b" behind.
    const Case cases[] = {
        {200,
         R"({"access_token":"AT","token_type":"Bearer","expires_in":3599,"refresh_token":"RT"})",
         Failure::None, "", "AT", "RT", 3599},
        // A refresh that brings no new refresh token; expires_in as text; bearer in lower case.
        {200, R"({"access_token":"AT2","token_type":"bearer","expires_in":"120"})", Failure::None,
         "", "AT2", "", 120},
        // No lifetime named: an hour; an absurd one: a day at most.
        {200, R"({"access_token":"A"})", Failure::None, "", "A", "", 3600},
        {200, R"({"access_token":"A","expires_in":99999999})", Failure::None, "", "A", "", 86400},
        {400, R"({"error":"invalid_grant","error_description":"AADSTS70000"})",
         Failure::InvalidGrant, "invalid_grant", "", "", 0},
        {400, R"({"error":"access_denied"})", Failure::Declined, "access_denied", "", "", 0},
        {401, R"({"error":"invalid_client"})", Failure::ProviderError, "invalid_client", "", "", 0},
        // The error code is shown: its plain part alone.
        {400, R"({"error":"bad <b>code</b>\n"})", Failure::ProviderError, "badbcodeb", "", "", 0},
        {500, "<html><body>Internal error</body></html>", Failure::ServerError, "", "", "", 0},
        {503, R"({"error":"temporarily_unavailable"})", Failure::ProviderError,
         "temporarily_unavailable", "", "", 0},
        {200, R"({"access_token": "abc", )", Failure::BadResponse, "", "", "", 0},
        {200, R"(["access_token"])", Failure::BadResponse, "", "", "", 0},
        {200, R"({"access_token":""})", Failure::BadResponse, "", "", "", 0},
        {200, R"({"access_token":42})", Failure::BadResponse, "", "", "", 0},
        {200, R"({"access_token":"A","token_type":"mac"})", Failure::BadResponse, "", "", "", 0},
        {404, "not here", Failure::ProviderError, "", "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const TokenResult result = ReadTokenResponse(c.status, c.body);
        EXPECT_EQ(result.failure, c.failure);
        EXPECT_EQ(result.error, c.error);
        // Failing rows expect both tokens empty and a lifetime of 0, even where the body held a
        // token, as in the row with token_type "mac". A caller thus can't pick up a token from an
        // answer that was refused.
        EXPECT_EQ(result.accessToken.View(), c.access);
        EXPECT_EQ(result.refreshToken.View(), c.refresh);
        EXPECT_EQ(result.expiresIn.count(), c.expiresIn);
    }
}

// The rows fit a margin of 300 seconds or half the lifetime, whichever is less: 3600 gives 3300,
// 120 gives 60, and at 600 both come to 300.
TEST(AccessToken, IsRefreshedShortlyBeforeItsEndNotBefore) {
    struct Case {
        seconds lifetime;
        seconds freshUntil; // the first moment that asks for a refresh
    };
    for (const Case c : {Case{seconds(3600), seconds(3300)}, Case{seconds(600), seconds(300)},
                         Case{seconds(120), seconds(60)}, Case{seconds(0), seconds(0)}}) {
        SCOPED_TRACE(c.lifetime.count());
        // One reading of the clock serves both Set and IsFresh, so the boundary is tested to the
        // second however slowly the test runs.
        const Clock::time_point now = Clock::now();
        CAccessToken token;
        token.Set("AT", c.lifetime, now);
        // With a lifetime of 0 there is no fresh moment, and one second earlier would lie before
        // the token was set.
        if (c.freshUntil > seconds(0)) {
            EXPECT_TRUE(token.IsFresh(now + c.freshUntil - seconds(1)));
        }
        EXPECT_FALSE(token.IsFresh(now + c.freshUntil));
    }
    CAccessToken token;
    EXPECT_FALSE(token.IsFresh(Clock::now())) << "none yet";
    token.Set("AT", seconds(3600), Clock::now());
    token.Forget();
    EXPECT_FALSE(token.IsFresh(Clock::now()));
    EXPECT_TRUE(token.Get().IsEmpty());
}

TEST(ClientIds, AreEmptyUnlessTheBuilderGaveThem) {
    // The tests' builds are configured without ids.
    EXPECT_TRUE(BuiltInClient("MOBRIK_MICROSOFT_CLIENT_ID").id.empty());
    EXPECT_TRUE(BuiltInClient("MOBRIK_GOOGLE_CLIENT_ID").id.empty());
    // A name that is not known gives an empty id as well, just like a known one without a value.
    EXPECT_TRUE(BuiltInClient("OTHER").id.empty());
}

// A browser's request to the listener, from a thread of the test: what came back.
std::string Request(unsigned port, const std::string& text) {
    afx::CSocket socket;
    socket.SetTimeout(5000);
    // Failures are returned as text that matches no status line, so the comparison in the test
    // body reports them and the browser thread needs no assertions of its own.
    if (!socket.Create() || !socket.Connect("127.0.0.1", port))
        return "(no connection)";
    socket.StartDeadline();
    if (socket.Send(text.data(), static_cast<int>(text.size())) == afx::SOCKET_ERROR)
        return "(not sent)";
    std::string reply;
    char buffer[1024];
    int n = 0;
    // Reading goes on until Receive returns 0 or an error, so the reply is complete once the
    // listener has closed the connection. On an error, what had arrived until then is returned.
    while ((n = socket.Receive(buffer, sizeof buffer)) > 0)
        reply.append(buffer, static_cast<std::size_t>(n));
    return reply;
}

std::string Get(unsigned port, const std::string& target) {
    return Request(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
}

class Listener : public ::testing::Test {
protected:
    // Sockets are initialised before the listener opens. A failed ASSERT here keeps the test body
    // from running, so no test waits on a listener that has no port.
    void SetUp() override {
        ASSERT_TRUE(afx::AfxSocketInit());
        ASSERT_TRUE(listener.Open());
        ASSERT_NE(listener.GetPort(), 0u);
    }
    afx::CRedirectListener listener;
};

TEST_F(Listener, WaitsPastOtherRequestsForTheOneWithItsState) {
    std::string favicon, wrong, large, post, right;
    // Each request waits for its reply before the next is sent, so Wait has to answer all four
    // refused ones and keep listening to reach the last. The browser may connect before Wait runs,
    // because the listener has been open since SetUp.
    std::thread browser([&] {
        const unsigned port = listener.GetPort();
        favicon = Get(port, "/favicon.ico");
        wrong = Get(port, "/?code=evil&state=other");
        // This one and the POST after it carry the right state, so they must be refused for their
        // size and their method alone.
        large =
            Request(port, "GET /?state=s1 HTTP/1.1\r\nX: " + std::string(9000, 'a') + "\r\n\r\n");
        post = Request(port, "POST /?code=c&state=s1 HTTP/1.1\r\nContent-Length: 0\r\n\r\n");
        // The code arrives encoded: "%2F" becomes "/" and "+" a space. The name session_state ends
        // in "state" but must not be taken for it.
        right = Get(port, "/?code=the%2Fcode+1&state=s1&session_state=x");
    });
    const afx::RedirectResult result = listener.Wait("s1", "<p>close me</p>", seconds(20));
    // The thread writes the reply strings by reference, so they may be read only after the join.
    browser.join();
    EXPECT_EQ(result.outcome, afx::RedirectOutcome::Answered);
    EXPECT_EQ(result.code.View(), "the/code 1");
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(favicon.substr(0, 12), "HTTP/1.1 404");
    EXPECT_EQ(wrong.substr(0, 12), "HTTP/1.1 404");
    EXPECT_EQ(large.substr(0, 12), "HTTP/1.1 431");
    EXPECT_EQ(post.substr(0, 12), "HTTP/1.1 405");
    EXPECT_EQ(right.substr(0, 12), "HTTP/1.1 200") << right;
    EXPECT_NE(right.find("\r\n\r\n<p>close me</p>"), std::string::npos) << right;
    EXPECT_EQ(right.find("evil"), std::string::npos);
}

TEST_F(Listener, HandsOverTheProvidersError) {
    std::thread browser([&] { Get(listener.GetPort(), "/?error=access_denied&state=s2"); });
    const afx::RedirectResult result = listener.Wait("s2", "page", seconds(20));
    browser.join();
    // Answered means that the provider came back with the right state, not that the user agreed. A
    // caller has to look at error before using code.
    EXPECT_EQ(result.outcome, afx::RedirectOutcome::Answered);
    EXPECT_EQ(result.error, "access_denied");
    EXPECT_TRUE(result.code.IsEmpty());
}

TEST_F(Listener, AConnectionThatSendsNothingDoesNotHoldUpTheNext) {
    // The idle connection is made before the browser thread starts, so it is first in line, and it
    // stays open until the test ends.
    afx::CSocket idle;
    ASSERT_TRUE(idle.Create());
    ASSERT_TRUE(idle.Connect("127.0.0.1", listener.GetPort()));
    std::string right;
    std::thread browser([&] { right = Get(listener.GetPort(), "/?code=c&state=s3"); });
    const Clock::time_point start = Clock::now();
    const afx::RedirectResult result = listener.Wait("s3", "page", seconds(20));
    browser.join();
    EXPECT_EQ(result.outcome, afx::RedirectOutcome::Answered);
    EXPECT_EQ(result.code.View(), "c");
    // The bound allows the listener its time limit for one silent connection plus three seconds of
    // slack.
    EXPECT_LT(Clock::now() - start, milliseconds(afx::kRedirectConnectionMs + 3000));
}

TEST_F(Listener, EndsAtItsDeadlineAndAtOnceWhenCancelled) {
    Clock::time_point start = Clock::now();
    // Running out of time doesn't end the listener: the same one waits again below, unlike after a
    // cancel.
    EXPECT_EQ(listener.Wait("s4", "page", milliseconds(300)).outcome,
              afx::RedirectOutcome::TimedOut);
    EXPECT_GE(Clock::now() - start, milliseconds(300));

    Clock::time_point cancelled;
    // The pause gives Wait time to be blocking when the cancel comes from the other thread, as it
    // would from a window.
    std::thread window([&] {
        std::this_thread::sleep_for(milliseconds(200));
        cancelled = Clock::now();
        listener.Cancel();
    });
    EXPECT_EQ(listener.Wait("s4", "page", seconds(60)).outcome, afx::RedirectOutcome::Cancelled);
    // The end is read before the join, so the time the thread takes to finish isn't counted. The
    // join must still come before cancelled is read, since the thread writes it.
    const Clock::time_point ended = Clock::now();
    window.join();
    EXPECT_LT(ended - cancelled, milliseconds(100));
    // A cancel that comes just before Wait is called is therefore not lost, and the call doesn't
    // sit out its 60 seconds.
    EXPECT_EQ(listener.Wait("s4", "page", seconds(60)).outcome, afx::RedirectOutcome::Cancelled)
        << "a cancelled listener stays cancelled";
}

} // namespace
