// The check cycle with a stored sign-in: the main window on recording fakes, the real
// POP3 client signing in with an access token to a scripted server behind the TLS
// relay (tests/fixtures/with-tls-peers.sh), and the token endpoint's refresh faked,
// so that each test says what the provider answers.
#include "app/MailboxCheck.h"
#include "framework/Resource.h"
#include "mailcheck/Base64.h"
#include "mailcheck/Pop3Client.h"
#include "mailcheck/Providers.h"
#include "res/Charset.h"
#include "res/Failures.h"
#include "settings/SignInStore.h"
#include "tests/checkcycle/CheckCycleSupport.h"
#include "tests/checkcycle/SignInSupport.h"
#include "tests/fakes/FakeApp.h"
#include "tests/fakes/FakeMessageBox.h"
#include "tests/fakes/FakeProtect.h"
#include "tests/pop3/DovecotMailbox.h"
#include "tests/pop3/ScriptedServer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace afx;
using namespace pop3test;
using namespace checkcycle_test;

namespace {

using Script = std::vector<Action>;

std::string Base64(const std::string& bytes) {
    return std::string(mailcheck::Base64Encode(bytes).View());
}

// The line that carries the access token.
std::string TokenLine(const std::string& token) {
    // The literal is split after \x01 because a hex escape takes in every hex digit that follows
    // it: written as one piece, the "a" of "auth" would join the escape and give the byte 0x1A.
    // The parts are parted by the byte 0x01, and two of them end the token data, as XOAUTH2
    // requires.
    return Base64("user=" + std::string(kUser) + "\x01" + "auth=Bearer " + token + "\x01\x01") +
           "\r\n";
}

// Everything the client is to send in one check, in order. Comparing it for equality with
// Received() also shows that no USER or PASS went out, and that the token follows AUTH on a line
// of its own, after the server's "+ ".
std::string SignedInConversation(const std::string& token) {
    return "CAPA\r\nAUTH XOAUTH2\r\n" + TokenLine(token) + "STAT\r\nUIDL\r\nQUIT\r\n";
}

class CheckCycleSignIn : public SignInTest {
protected:
    // Reads the settings store and not what the cycle holds in memory, so a test sees what a
    // restarted program would find. "(none)" keeps a missing sign-in apart from one whose token is
    // empty.
    std::string StoredRefreshToken() {
        const auto stored = settings::LoadSignIn(&*m_app);
        return stored ? std::string(stored->strRefreshToken.View()) : std::string("(none)");
    }
};

TEST_F(CheckCycleSignIn, AFreshAccessTokenIsUsedWithoutAskingTheProviderAgain) {
    // The one scripted answer has to serve three checks: it brings no new refresh token, and its
    // lifetime of 3600 seconds outlasts the test.
    m_provider->answers = {Tokens("access-1", "", 3600)};
    for (int check = 1; check <= 3; ++check) {
        SCOPED_TRACE(check);
        // The count rises from 1 to 3, so each check finds a change and asks for UIDL, which
        // SignedInConversation expects.
        ScriptedServer server(SignedInMailbox(check));
        CheckWith(server);
        EXPECT_EQ(server.Received(), SignedInConversation("access-1"));
        EXPECT_EQ(Cycle().m_nLastCount, check);
    }
    EXPECT_TRUE(Cycle().HasSignIn());
    EXPECT_EQ(m_provider->refreshTokensUsed, std::vector<std::string>{"refresh-1"})
        << "one refresh, at the first check: none is in memory before it";
    EXPECT_EQ(m_provider->clientIds, std::vector<std::string>{"stand-in-client"})
        << "the user's own client id";
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(StoredRefreshToken(), "refresh-1") << "no new one came: the stored one stays";
}

TEST_F(CheckCycleSignIn, TheFormsNewSignInBringsItsAccessTokenSoTheFirstCheckNeedsNoRefresh) {
    struct Case {
        const char* name;
        const char* handedFor; // the refresh token the form's access token came with
        std::vector<std::string> refreshes;
        const char* used;
        int count; // a count of its own for each case, so that each check lists the ids
    };
    // An access token handed over counts only for the refresh token it came with. In the first
    // case "refresh-1" is also the stored one, so "access-form" is sent and no refresh takes
    // place. In the second "refresh-other" differs from it, so the handed token is passed over and
    // "refresh-1" fetches "access-1".
    for (const Case& c : {Case{"TheStoredSignIn", "refresh-1", {}, "access-form", 1},
                          Case{"AnotherSignIn", "refresh-other", {"refresh-1"}, "access-1", 2}}) {
        SCOPED_TRACE(c.name);
        // Both cases run on the same window and provider, so what the first one leaves behind is
        // cleared here and the cycle's sign-in dropped below.
        m_provider->refreshTokensUsed.clear();
        m_provider->answers = {Tokens("access-1", "", 3600)};
        oauth::CAccessToken handed;
        handed.Set("access-form", std::chrono::hours(1), oauth::CAccessToken::Clock::now());
        Cycle().DropSignIn();
        Cycle().HandOverAccessToken(c.handedFor, handed);
        // Hide and Check takes the store's sign-in.
        const std::string field = "pop3s://127.0.0.1:" + pop3test::Env("MOBRIK_PEER_RELAY_PORT");
        // A delay of 0 would begin a check inside Arm, before the scripted server below exists.
        Cycle().Arm(field.c_str(), 110, kUser, "", 1, app::kFirstCheckDelayMs);
        ScriptedServer server(SignedInMailbox(c.count));
        CheckWith(server);
        EXPECT_EQ(server.Received(), SignedInConversation(c.used));
        EXPECT_EQ(m_provider->refreshTokensUsed, c.refreshes);
    }
}

TEST_F(CheckCycleSignIn, AnExpiredTokenIsRefreshedOnceAndTheRotatedRefreshTokenIsStored) {
    // A lifetime of nothing: the token is due again at the next check.
    m_provider->answers = {Tokens("access-1", "refresh-2", 0), Tokens("access-2", "", 3600)};
    // The first check has no access token yet: "refresh-1" brings "access-1", already due again,
    // together with "refresh-2", which has to replace "refresh-1" in the store.
    ScriptedServer first(SignedInMailbox(1));
    CheckWith(first);
    EXPECT_EQ(first.Received(), SignedInConversation("access-1"));
    EXPECT_EQ(StoredRefreshToken(), "refresh-2") << "handed back and stored";
    const std::string writes = fake::Shown({"WriteProfileBinary"}).back();
    // LoadSignIn gives "refresh-2" back, yet the logged write must not show it: the token goes
    // into the profile in protected form, not as plain text.
    EXPECT_EQ(writes.find("refresh-2"), std::string::npos) << writes;

    ScriptedServer second(SignedInMailbox(2));
    CheckWith(second);
    // The third check tells a token that is kept from one fetched anew: "access-2" has its 3600
    // seconds, so no further refresh may follow, and no third answer is scripted.
    ScriptedServer third(SignedInMailbox(3));
    CheckWith(third);
    EXPECT_EQ(second.Received(), SignedInConversation("access-2"));
    EXPECT_EQ(third.Received(), SignedInConversation("access-2"));
    EXPECT_EQ(m_provider->refreshTokensUsed, (std::vector<std::string>{"refresh-1", "refresh-2"}))
        << "the rotated token refreshes the expired access token, once";
    EXPECT_EQ(Cycle().m_nLastCount, 3);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(CheckCycleSignIn, AnAccessTokenThatTheServerRefusesIsRenewedAtTheNextCheck) {
    // "access-1" has an hour to run, so a second refresh cannot come from its expiry. It has to
    // come from the server's refusal, which makes the cycle give up the token it holds.
    m_provider->answers = {Tokens("access-1", "", 3600), Tokens("access-2", "", 3600)};
    ScriptedServer refusing({Say("+OK ready\r\n"), Hear(), Say("+OK\r\nSASL XOAUTH2\r\n.\r\n"),
                             Hear(), Say("+ \r\n"), Hear(), Say("-ERR token revoked\r\n")});
    CheckWith(refusing);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"The server refused the sign-in"});
    ScriptedServer taking(SignedInMailbox(4));
    CheckWith(taking);
    EXPECT_EQ(taking.Received(), SignedInConversation("access-2"));
    EXPECT_EQ(m_provider->refreshTokensUsed.size(), 2u);
    EXPECT_EQ(Cycle().m_nLastCount, 4);
}

TEST_F(CheckCycleSignIn, ARefusedSignInIsToldOnceAndChecksWaitForANewOne) {
    m_provider->answers = {Refused(oauth::Failure::InvalidGrant)};
    // Nothing listens on this port. That the box asks for a new sign-in and says nothing of a
    // failed connection shows that the token is fetched before the server is approached.
    RefusingPort nobody;
    CheckAt(nobody.Port());
    EXPECT_EQ(Boxes(), std::vector<std::string>{app::kSignInAgain});
    EXPECT_TRUE(Cycle().IsSignInRefused());
    EXPECT_NE(LastTip().find(app::kSignInAgain), std::string::npos) << LastTip();

    // Later checks neither ask the provider nor the server, and show nothing.
    fake::Events().clear();
    // The refusal is remembered for ticks and for the user's own Check now alike. The event log
    // was just cleared, so the count of worker starts below covers these four attempts alone.
    for (int tick = 0; tick < 3; ++tick)
        Check();
    Cycle().CheckNow();
    EXPECT_EQ(fake::Count("Worker start"), 0u);
    EXPECT_EQ(m_provider->refreshTokensUsed.size(), 1u);
    EXPECT_EQ(Boxes().size(), 1u);
    // Hide and Check again with the same stored sign-in: still waiting.
    Cycle().Arm(Cycle().GetServer(), 110, kUser, "", 1, 0);
    // A delay of 0 makes Arm check at once in other tests. No worker start here means that arming
    // again does not lift the refusal while the store holds the same sign-in.
    EXPECT_EQ(fake::Count("Worker start"), 0u);
    EXPECT_EQ(StoredRefreshToken(), "refresh-1") << "the sign-in stays for the user to replace";

    // A new sign-in stored: the next check takes it, once the keyring lets it be read.
    ASSERT_TRUE(settings::SaveSignIn(&*m_app, {"Stand-in", kUser, "refresh-new"}));
    fake::Protection().unprotectFailsForNow = true;
    Check();
    EXPECT_EQ(fake::Count("Worker start"), 0u);
    // A token that cannot be read for now must not pass for a missing sign-in, since the check
    // would then log in with the password instead.
    EXPECT_TRUE(Cycle().HasSignIn() && Cycle().IsSignInRefused()) << "a locked keyring: waiting";
    fake::Protection().unprotectFailsForNow = false;
    m_provider->answers = {Tokens("access-new", "", 3600)};
    ScriptedServer server(SignedInMailbox(2));
    CheckWith(server);
    EXPECT_EQ(server.Received(), SignedInConversation("access-new"));
    EXPECT_FALSE(Cycle().IsSignInRefused());
    // The provider was asked twice in all: the attempt with the locked keyring got as far as the
    // store and no further.
    EXPECT_EQ(m_provider->refreshTokensUsed,
              (std::vector<std::string>{"refresh-1", "refresh-new"}));
    EXPECT_EQ(Cycle().m_nLastCount, 2);
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(CheckCycleSignIn, AProviderThatFailsForNowFailsTheCheckAndTheSignInIsKept) {
    const std::string failed =
        std::string(mailcheck::CPop3Client::kConnectFailed) + "\n" + app::kSignInUnavailable;
    // These three say nothing about the sign-in itself, unlike InvalidGrant, so the cycle may
    // neither mark it refused nor drop it. The next check simply tries again with the same refresh
    // token.
    for (const oauth::Failure failure :
         {oauth::Failure::ServerError, oauth::Failure::TimedOut, oauth::Failure::Unreachable}) {
        SCOPED_TRACE(static_cast<int>(failure));
        // The framework calls SetUp once for the whole test. Calling it again gives each failure a
        // fresh start, or the box told for the first one would still be counted.
        SetUp();
        m_provider->answers = {Refused(failure), Refused(failure), Tokens("access-1", "", 3600)};
        RefusingPort nobody;
        CheckAt(nobody.Port());
        CheckAt(nobody.Port());
        EXPECT_EQ(Boxes(), std::vector<std::string>{failed})
            << "told once; without a token no connection is made";
        EXPECT_FALSE(Cycle().IsSignInRefused());
        ScriptedServer server(SignedInMailbox(5));
        CheckWith(server);
        EXPECT_EQ(server.Received(), SignedInConversation("access-1"));
        EXPECT_EQ(m_provider->refreshTokensUsed,
                  (std::vector<std::string>{"refresh-1", "refresh-1", "refresh-1"}));
        EXPECT_EQ(Cycle().m_nLastCount, 5);
        EXPECT_EQ(StoredRefreshToken(), "refresh-1");
    }
}

TEST_F(CheckCycleSignIn, WithoutASignInForTheAccountThePasswordIsUsed) {
    // Each case breaks one condition for using the stored sign-in and keeps the other two: the
    // account, the provider's name, or a client id for that provider.
    struct Case {
        const char* what;
        settings::StoredSignIn stored;
        bool withClientId;
    } cases[] = {
        {"another account", {"Stand-in", "al@example.org", "refresh-1"}, true},
        {"another provider", {"Elsewhere", kUser, "refresh-1"}, true},
        {"no client id for the provider", {"Stand-in", kUser, "refresh-1"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        ASSERT_TRUE(settings::SaveSignIn(&*m_app, c.stored));
        if (!c.withClientId)
            settings::SaveClientIdOverride(&*m_app, "MOBRIK_STAND_IN_CLIENT_ID", "");
        ScriptedServer server({Say("+OK ready\r\n"), Hear(), Say("+OK\r\n"), Hear(), Say("+OK\r\n"),
                               Hear(), Say("+OK 1 10\r\n"), Hear(), Say("-ERR\r\n"), Hear(),
                               Say("+OK bye\r\n")});
        CheckWith(server);
        EXPECT_FALSE(Cycle().HasSignIn());
        EXPECT_TRUE(m_provider->refreshTokensUsed.empty());
        // The conversation opens with USER, without CAPA or AUTH, so the stored sign-in played no
        // part in it.
        EXPECT_EQ(server.Received(), "USER jo@example.org\r\nPASS \r\nSTAT\r\nUIDL\r\nQUIT\r\n");
    }
}

TEST(SignInFailureTexts, AreShownInTheLanguageInEffect) {
    const std::string unavailable =
        std::string(mailcheck::CPop3Client::kConnectFailed) + "\n" + app::kSignInUnavailable;
    // In English the text comes back unchanged: the English wording is itself the key by which a
    // failure is translated.
    EXPECT_EQ(res::ShownFailure(app::kSignInAgain), app::kSignInAgain);
    EXPECT_EQ(res::ShownFailure(unavailable), unavailable);
    afx::SetResourceLanguage(afx::Language::German);
    const std::string again = res::ShownFailure(app::kSignInAgain);
    const std::string german = res::ShownFailure(unavailable);
    // Both German texts are fetched before the language is set back, and it is set back before the
    // comparisons, so later tests in this process do not run in German.
    afx::SetResourceLanguage(afx::Language::English);
    EXPECT_EQ(again, "Erneut anmelden");
    EXPECT_EQ(german, "Keine Verbindung zum Server m" RES_OUML "glich\n"
                      "Die Anmeldung des E-Mail-Anbieters hat nicht geantwortet.");
}

} // namespace
