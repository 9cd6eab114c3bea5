// The sign-in and the checks that use it, together: oauth::CSignIn at the stand-in
// provider (tests/fixtures/with-oauth-provider.sh), whose access tokens are signed
// with the key of Dovecot's oauth2 passdb (with-dovecot.sh --oauth), then the
// program's check (app::MailboxCheck) against that Dovecot over TLS, its refresh at
// the stand-in's token endpoint. The browser is opened through the recording launch
// fake and the test hands the page to the stand-in browser.
#include "app/MailboxCheck.h"
#include "mailcheck/Pop3Client.h"
#include "oauth/SignIn.h"
#include "oauth/Token.h"

#include "tests/fakes/FakeLaunch.h"
#include "tests/oauth/StandIn.h"
#include "tests/pop3/DovecotMailbox.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace afx;
using oauthtest::Env;
using oauthtest::FixturePath;
using oauthtest::ReadFile;
using std::chrono::milliseconds;
using std::chrono::seconds;
using testsupport::PumpUntil;
namespace fs = std::filesystem;

namespace {

// A lifetime short enough to outlive in a test; the check renews such a token once
// half of it has passed, and Dovecot refuses it once its exp has passed.
constexpr int kShortLifetimeSeconds = 4;

// Lines of Dovecot's log: one "pop3-login:" line for each connection as it ends
// ("Login: ..." or "Disconnected ..."), written by the log process a little later.
std::vector<std::string> LoginLines() {
    std::vector<std::string> lines;
    std::ifstream log(FixturePath("MOBRIK_DOVECOT_LOG"));
    for (std::string line; std::getline(log, line);)
        if (line.find("pop3-login:") != std::string::npos)
            lines.push_back(line);
    return lines;
}

std::size_t LoginsBy(const std::string& mechanism) {
    std::size_t logins = 0;
    for (const std::string& line : LoginLines())
        if (line.find("Login: ") != std::string::npos &&
            line.find("method=" + mechanism + ",") != std::string::npos)
            ++logins;
    return logins;
}

// Waits for a condition on Dovecot's log, which its processes write as connections end.
template <typename Condition> bool LogShows(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(milliseconds(50));
    }
    return true;
}

// A switch in the stand-in provider's folder (tests/fixtures/oauth-provider.py).
void Switch(const char* name, const std::string& content) {
    const fs::path file = FixturePath("MOBRIK_OAUTH_DIR") / name;
    {
        std::ofstream out(fs::path(file).concat(".partial"), std::ios::binary);
        out << content;
    }
    fs::rename(fs::path(file).concat(".partial"), file);
}

class SignInThenCheck : public pop3test::DovecotMailbox {
protected:
    void SetUp() override {
        DovecotMailbox::SetUp();
        ASSERT_FALSE(Env("MOBRIK_DOVECOT_POP3S_PORT").empty() ||
                     Env("MOBRIK_DOVECOT_OAUTH_KEY_FILE").empty() ||
                     Env("MOBRIK_OAUTH_DIR").empty())
            << "run under tests/fixtures/with-dovecot.sh --tls --oauth, then "
               "tests/fixtures/with-oauth-provider.sh";
        fake::ResetLaunch();
#ifndef _WIN32
        // The check keeps what it saw in the cache folder: the test's own.
        m_cache = fs::path(Env("MOBRIK_OAUTH_DIR")) / "cache";
        fs::create_directories(m_cache);
        ::setenv("XDG_CACHE_HOME", m_cache.c_str(), 1);
#else
        m_cache = fs::path(Env("LOCALAPPDATA")) / "Halvenox";
#endif
    }

    // XOAUTH2 where Dovecot offers it, as the client chooses.
    static std::string Mechanism() {
        return Env("MOBRIK_DOVECOT_OAUTH_MECHANISMS").find("XOAUTH2") != std::string::npos
                   ? "XOAUTH2"
                   : "OAUTHBEARER";
    }

    // The sign-in as the mailbox's user, who agrees in the browser.
    oauth::TokenResult SignIn() {
        EXPECT_EQ(m_window.signIn.Start(oauthtest::StandInClient(), m_user, m_window.GetSafeHwnd()),
                  oauth::Failure::None);
        if (fake::Launch().requests.size() != 1u)
            return {};
        m_browser.Open(fake::Launch().requests[0].text);
        EXPECT_TRUE(PumpUntil([&] { return m_window.result.has_value(); }, milliseconds(30000)));
        const oauth::TokenResult result = m_window.result.value_or(oauth::TokenResult());
        Remember(result.accessToken);
        Remember(result.refreshToken);
        return result;
    }

    // One check as the check cycle makes it, keeping what the cycle keeps after it.
    app::CheckResult Check(app::SignInUse& use) {
        mailcheck::CPop3Client client;
        client.SetServer(("pop3s://127.0.0.1:" + Env("MOBRIK_DOVECOT_POP3S_PORT")).c_str(), 110);
        client.SetCredentials(m_user.c_str(), "");
        app::MailboxCheck check;
        check.signIn = use;
        app::CheckResult result = check.Run(client);
        if (result.renewed) {
            use.accessToken = *result.renewed;
            Remember(result.renewed->Get());
        }
        if (!result.strRotatedRefreshToken.IsEmpty()) {
            use.strRefreshToken = result.strRotatedRefreshToken;
            Remember(result.strRotatedRefreshToken);
        }
        return result;
    }

    // Whether Dovecot takes the token itself, outside the check.
    bool DovecotTakes(const CString& token) {
        mailcheck::CPop3Client client;
        client.SetServer(("pop3s://127.0.0.1:" + Env("MOBRIK_DOVECOT_POP3S_PORT")).c_str(), 110);
        client.SetCredentials(m_user.c_str(), "");
        client.SetBearerToken(token);
        const BOOL connected = client.Connect();
        EXPECT_TRUE(connected || client.GetFailure() == mailcheck::Pop3Failure::TokenRefused)
            << client.GetError().View();
        client.Quit();
        return connected != FALSE;
    }

    void Remember(const CString& secret) {
        if (!secret.IsEmpty())
            m_secrets.emplace_back(secret.View());
    }

    // Every regular file under the folder that holds one of the sign-in's tokens.
    std::vector<std::string> FilesWithSecrets(const fs::path& folder) const {
        std::vector<std::string> found;
        std::error_code error;
        for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            if (!it->is_regular_file(error))
                continue;
            const std::string text = ReadFile(it->path());
            for (const std::string& secret : m_secrets)
                if (text.find(secret) != std::string::npos)
                    found.push_back(it->path().string());
        }
        return found;
    }

    oauthtest::SignInWindow m_window;
    oauthtest::Browser m_browser;
    fs::path m_cache;
    std::vector<std::string> m_secrets;
};

TEST_F(SignInThenCheck, TheSignInsTokensCheckTheMailboxUntilTheProviderRevokesThem) {
    Deliver();
    Deliver();
    const oauth::TokenResult signedIn = SignIn();
    ASSERT_EQ(signedIn.failure, oauth::Failure::None) << signedIn.error;
    ASSERT_FALSE(signedIn.refreshToken.IsEmpty());
    ASSERT_TRUE(PumpUntil([&] { return !m_browser.Outcome().empty(); }, milliseconds(10000)));
    EXPECT_EQ(m_browser.Outcome().rfind("program 200 ", 0), 0u) << m_browser.Outcome();

    // What the window keeps once the sign-in is stored: the refresh token, and the
    // access token in memory.
    app::SignInUse use;
    use.client = oauthtest::StandInClient();
    use.strRefreshToken = signedIn.refreshToken;
    use.accessToken.Set(signedIn.accessToken, signedIn.expiresIn,
                        oauth::CAccessToken::Clock::now());
    // When the short-lived token had come: its exp is at most its lifetime later.
    std::chrono::system_clock::time_point shortOneCame{};

    enum class Before {
        Nothing,
        Restart,        // only the stored refresh token is left; short tokens from now on
        OutliveToken,   // the short token's exp has passed, and Dovecot refuses it
        RevokeAtRestart // the provider revokes every refresh token, then a restart
    };
    struct Step {
        const char* what;
        Before before;
        bool refreshed;
        const char* error; // empty: the check counted
    };
    const Step steps[] = {
        {"the sign-in's own access token", Before::Nothing, false, ""},
        {"a restart: a new one from the refresh token", Before::Restart, true, ""},
        {"that one expired: renewed without a prompt", Before::OutliveToken, true, ""},
        {"the refresh revoked: sign in again, nothing sent", Before::RevokeAtRestart, true,
         app::kSignInAgain},
    };
    std::size_t logins = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        switch (step.before) {
        case Before::Nothing:
            break;
        case Before::Restart:
            Switch("lifetime", std::to_string(kShortLifetimeSeconds));
            use.accessToken.Forget();
            break;
        case Before::OutliveToken: {
            fs::remove(FixturePath("MOBRIK_OAUTH_DIR") / "lifetime");
            // Time itself is what must pass here: the token's exp, in whole seconds.
            std::this_thread::sleep_until(shortOneCame + seconds(kShortLifetimeSeconds + 1));
            EXPECT_FALSE(use.accessToken.IsFresh(oauth::CAccessToken::Clock::now()));
            EXPECT_FALSE(DovecotTakes(use.accessToken.Get())) << "Dovecot checks exp itself";
            break;
        }
        case Before::RevokeAtRestart:
            Switch("revoke-all", "");
            use.accessToken.Forget();
            break;
        }
        const std::size_t linesBefore = LoginLines().size();
        const app::CheckResult result = Check(use);
        if (step.before == Before::Restart)
            shortOneCame = std::chrono::system_clock::now();
        EXPECT_EQ(std::string(result.strError.View()), step.error);
        EXPECT_EQ(result.renewed.has_value() || result.refreshFailure != oauth::Failure::None,
                  step.refreshed);
        if (*step.error) {
            EXPECT_EQ(result.refreshFailure, oauth::Failure::InvalidGrant);
            EXPECT_FALSE(result.bConnected);
            EXPECT_EQ(result.nCount, -1);
            // A password login after it: its line is the only one since the check.
            mailcheck::CPop3Client marker;
            marker.SetServer(("pop3s://127.0.0.1:" + Env("MOBRIK_DOVECOT_POP3S_PORT")).c_str(),
                             110);
            marker.SetCredentials(m_user.c_str(), m_password.c_str());
            ASSERT_TRUE(marker.Connect()) << marker.GetError().View();
            marker.Quit();
            ASSERT_TRUE(LogShows([&] { return LoginLines().size() > linesBefore; }));
            const std::vector<std::string> lines = LoginLines();
            EXPECT_EQ(lines.size(), linesBefore + 1) << "the check connected";
            EXPECT_NE(lines.back().find("method=PLAIN,"), std::string::npos) << lines.back();
        } else {
            EXPECT_EQ(result.refreshFailure, oauth::Failure::None);
            EXPECT_TRUE(result.bConnected);
            EXPECT_EQ(result.nCount, 2);
            ++logins;
            EXPECT_TRUE(LogShows([&] { return LoginsBy(Mechanism()) == logins; }))
                << Mechanism() << " logins: " << LoginsBy(Mechanism());
        }
    }
    const std::string providerLog = ReadFile(FixturePath("MOBRIK_OAUTH_LOG"));
    EXPECT_NE(providerLog.find("token grant=refresh_token login=" + m_user +
                               " lifetime=" + std::to_string(kShortLifetimeSeconds)),
              std::string::npos)
        << providerLog;
    EXPECT_NE(providerLog.find("revoke all"), std::string::npos) << providerLog;

    // The tokens live in memory alone: no log, page, cache or fixture file has one.
    ASSERT_GE(m_secrets.size(), 4u);
    EXPECT_TRUE(fs::exists(m_cache)) << "the check wrote its record: " << m_cache.string();
    for (const fs::path& folder : {FixturePath("MOBRIK_OAUTH_DIR"),
                                   FixturePath("MOBRIK_DOVECOT_LOG").parent_path(), m_cache}) {
        SCOPED_TRACE(folder.string());
        EXPECT_EQ(FilesWithSecrets(folder), std::vector<std::string>());
    }
}

} // namespace
