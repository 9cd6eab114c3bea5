// The check cycle's tests with a stored sign-in: a provider of the tests' own, whose
// refresh answers what the test says and records what it was asked, and the window
// armed with a sign-in for the account in the store.
#pragma once

#include "app/MailboxCheck.h"
#include "mailcheck/Providers.h"
#include "settings/SignInStore.h"
#include "tests/checkcycle/CheckCycleSupport.h"
#include "tests/fakes/EventLog.h"
#include "tests/fakes/FakeMessageBox.h"
#include "tests/pop3/DovecotMailbox.h"
#include "tests/pop3/ScriptedServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace checkcycle_test {

inline constexpr std::string_view kStandInHosts[] = {"pop.stand-in.test"};
inline const mailcheck::MailProvider kStandIn = {"Stand-in",
                                                 kStandInHosts,
                                                 995,
                                                 true,
                                                 "https://127.0.0.1:9/authorize",
                                                 "https://127.0.0.1:9/token",
                                                 "mail offline",
                                                 "",
                                                 "MOBRIK_STAND_IN_CLIENT_ID"};
inline constexpr const char* kUser = "jo@example.org";

// A sign-in that the server takes, then a mailbox of count messages without UIDL.
inline std::vector<pop3test::Action> SignedInMailbox(int count) {
    using namespace pop3test;
    return {Say("+OK ready\r\n"),
            Hear(),
            Say("+OK\r\nSASL XOAUTH2\r\n.\r\n"),
            Hear(),
            Say("+ \r\n"),
            Hear(),
            Say("+OK signed in\r\n"),
            Hear(),
            Say("+OK " + std::to_string(count) + " 900\r\n"),
            Hear(),
            Say("-ERR no UIDL here\r\n"),
            Hear(),
            Say("+OK bye\r\n")};
}
inline oauth::TokenResult Tokens(const char* access, const char* refresh, int seconds) {
    oauth::TokenResult answer;
    answer.failure = oauth::Failure::None;
    answer.accessToken = access;
    answer.refreshToken = refresh;
    answer.expiresIn = std::chrono::seconds(seconds);
    return answer;
}
inline oauth::TokenResult Refused(oauth::Failure failure) {
    oauth::TokenResult answer;
    answer.failure = failure;
    return answer;
}

// The provider's side: what each refresh answers, in turn, and what it was asked.
struct FakeProvider {
    std::vector<oauth::TokenResult> answers;
    std::vector<std::string> refreshTokensUsed;
    std::vector<std::string> clientIds;
};

class SignInTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        m_provider = std::make_shared<FakeProvider>();
        m_app.emplace();
        m_app->SetRegistryKey("Halvenox");
        settings::SaveClientIdOverride(&*m_app, "MOBRIK_STAND_IN_CLIENT_ID", "stand-in-client");
        StoreSignIn(kUser);
        Cycle().m_signInTestHooks.provider = &kStandIn;
        Cycle().m_signInTestHooks.refresh = [provider = m_provider](const oauth::Client& client,
                                                                    std::string_view refreshToken,
                                                                    const std::atomic<bool>*) {
            provider->refreshTokensUsed.emplace_back(refreshToken);
            provider->clientIds.push_back(client.clientId);
            if (provider->answers.empty())
                return Refused(oauth::Failure::BadResponse);
            oauth::TokenResult answer = std::move(provider->answers.front());
            provider->answers.erase(provider->answers.begin());
            return answer;
        };
        fake::Events().clear();
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        m_app.reset();
    }

    // Under tests/fixtures/with-tls-peers.sh: the relay carries the next connection to port; the
    // cycle armed with it.
    void AimAt(int port) {
        std::ofstream(pop3test::FixturePath("MOBRIK_PEER_RELAY_TARGET"), std::ios::trunc) << port;
        const std::string relay = pop3test::Env("MOBRIK_PEER_RELAY_PORT");
        ASSERT_FALSE(relay.empty()) << "run under tests/fixtures/with-tls-peers.sh";
        const std::string field = "pop3s://127.0.0.1:" + relay;
        if (Cycle().GetServer() != field.c_str())
            Cycle().Arm(field.c_str(), 110, kUser, "", 1, app::kFirstCheckDelayMs);
    }
    // One whole check against server.
    void CheckWith(const pop3test::ScriptedServer& server) { CheckAt(server.Port()); }
    // ... or against a port that refuses: where the check must not connect at all
    // (a connection through the relay would fail otherwise than the test expects).
    void CheckAt(int port) {
        AimAt(port);
        Check();
    }
    // The stand-in's sign-in for user, as a finished sign-in stores it.
    void StoreSignIn(const char* user) {
        ASSERT_TRUE(settings::SaveSignIn(&*m_app, {"Stand-in", user, "refresh-1"}));
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& box : fake::MessageBoxes().shown)
            texts.push_back(box.text);
        return texts;
    }

    std::shared_ptr<FakeProvider> m_provider = std::make_shared<FakeProvider>();
    std::optional<afx::CWinApp> m_app;
};

} // namespace checkcycle_test
