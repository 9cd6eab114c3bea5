// The stand-in provider and browser of tests/fixtures/with-oauth-provider.sh as the
// sign-in's tests reach them, and a window that hears the sign-in's end.
#pragma once

#include "oauth/Client.h"
#include "oauth/SignIn.h"
#include "oauth/Token.h"

#include "framework/Wnd.h"
#include "res/Resource.h"
#include "tests/pop3/DovecotMailbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace oauthtest {

using pop3test::Env;
using pop3test::FixturePath;

inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The provider's generic endpoints, its client, and the run's authority, which the
// program itself never trusts.
inline oauth::Client StandInClient() {
    oauth::Client client;
    client.authorizeUrl = Env("MOBRIK_OAUTH_URL") + "/authorize";
    client.tokenUrl = Env("MOBRIK_OAUTH_URL") + "/token";
    client.scope = "mail offline_access";
    client.clientId = "mobrik-test-client";
    client.clientSecret = "test-installed-secret";
    client.extraAuthorityPem = ReadFile(FixturePath("MOBRIK_OAUTH_CA_FILE"));
    client.signInTimeout = std::chrono::seconds(20);
    client.nTokenTimeoutMs = 10000;
    return client;
}

// The stand-in browser, handed an address: what it saw at the end.
class Browser {
public:
    void Open(const std::string& url, bool noise = false) {
        static int number = 0;
        m_done = FixturePath("MOBRIK_OAUTH_BROWSER_INBOX") / (std::to_string(++number) + ".done");
        const std::filesystem::path request =
            std::filesystem::path(m_done).replace_extension(".url");
        {
            std::ofstream out(std::filesystem::path(request).concat(".partial"), std::ios::binary);
            out << url << '\n' << (noise ? "noise\n" : "");
        }
        std::filesystem::rename(std::filesystem::path(request).concat(".partial"), request);
    }
    // The browser's outcome ("program 200 <page>"); empty when it has none yet.
    std::string Outcome() const {
        return std::filesystem::exists(m_done) ? ReadFile(m_done) : std::string();
    }

private:
    std::filesystem::path m_done;
};

class SignInWindow : public afx::CWnd {
public:
    SignInWindow() { EXPECT_TRUE(CreateEx("sign-in test")); }
    afx::LRESULT WindowProc(afx::UINT message, afx::WPARAM wParam, afx::LPARAM lParam) override {
        if (message != res::WM_SIGN_IN_DONE)
            return CWnd::WindowProc(message, wParam, lParam);
        result = signIn.TakeResult(wParam);
        ++messages;
        return 0;
    }
    oauth::CSignIn signIn;
    std::optional<oauth::TokenResult> result;
    int messages = 0;
};

} // namespace oauthtest
