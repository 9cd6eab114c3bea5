// The server field's forms: plain host, host:PORT, pop3s://host[:PORT], and what fails.
#include "mailcheck/ServerAddress.h"

#include "mailcheck/Providers.h"

#include <gtest/gtest.h>

#include <string>

using namespace afx;

namespace {

struct Case {
    const char* text;
    bool parses;
    const char* host = "";
    UINT port = 0;
    bool tls = false;
};

TEST(ServerAddress, ReadsEachForm) {
    const Case cases[] = {
        // A plain host is taken as it is, on the port handed over (110 by the check cycle).
        {"pop.example.com", true, "pop.example.com", 110, false},
        {"127.0.0.1", true, "127.0.0.1", 110, false},
        {"127.1", true, "127.1", 110, false},
        {"pop3s.example.com", true, "pop3s.example.com", 110, false},
        {"pop.example.com/", true, "pop.example.com/", 110, false},
        // A known provider's host: its POP3 port, over TLS; the host exactly, any case.
        {"pop.gmail.com", true, "pop.gmail.com", 995, true},
        {"Outlook.Office365.com", true, "Outlook.Office365.com", 995, true},
        {"pop-mail.outlook.com", true, "pop-mail.outlook.com", 995, true},
        {"pop.gmail.com.", true, "pop.gmail.com.", 110, false},
        {"xpop.gmail.com", true, "xpop.gmail.com", 110, false},
        {"pop.gmail.com:110", true, "pop.gmail.com", 110, false},
        {"pop3s://pop.gmail.com", true, "pop.gmail.com", 995, true},
        // host:PORT: TLS only on 995.
        {"pop.example.com:995", true, "pop.example.com", 995, true},
        {"pop.example.com:110", true, "pop.example.com", 110, false},
        {"127.0.0.1:2110", true, "127.0.0.1", 2110, false},
        {"localhost:1", true, "localhost", 1, false},
        {"localhost:65535", true, "localhost", 65535, false},
        {"localhost:0995", true, "localhost", 995, true},
        // pop3s://: TLS, 995 unless given; the scheme in any case.
        {"pop3s://pop.example.com", true, "pop.example.com", 995, true},
        {"pop3s://pop.example.com:1995", true, "pop.example.com", 1995, true},
        {"pop3s://pop.example.com:110", true, "pop.example.com", 110, true},
        {"POP3S://pop.example.com", true, "pop.example.com", 995, true},
        {"pop3s://10.0.0.7", true, "10.0.0.7", 995, true},
        // Everything else fails, as an unresolvable host does.
        {"", false},
        {"pop.example.com:", false},
        {"pop.example.com:pop3", false},
        {"pop.example.com:99x", false},
        {"pop.example.com:-1", false},
        {"pop.example.com:+995", false},
        {"pop.example.com: 995", false},
        {"pop.example.com:0", false},
        {"pop.example.com:00", false},
        {"pop.example.com:65536", false},
        {"pop.example.com:99999999999999999999", false},
        {":995", false},
        {"a:b:995", false},
        {"::1", false},
        {"[::1]:995", false},
        {"pop3s://", false},
        {"pop3s://:995", false},
        {"pop3s://pop.example.com:", false},
        {"pop3s://pop.example.com:0", false},
        {"pop3s://pop.example.com:70000", false},
        {"pop3s://a:b:995", false},
        {"pop3://pop.example.com", false},
        {"imaps://pop.example.com", false},
        {"https://pop.example.com", false},
        {"://pop.example.com", false},
        {"pop3s:/pop.example.com", false}, // host "pop3s", port "/pop.example.com"
        // A space or a control character belongs to no host: the system's address
        // readers may stop there and take what comes before.
        {"Mail Server", false},
        {"127.0.0.1 <b>X</b>:2110", false},
        {"127.0.0.1 <b>X</b>", false},
        {" pop.example.com", false},
        {"pop.example.com\t", false},
        {"pop3s://127.0.0.1 x:995", false},
        {"pop.example\x01.com", false},
        {"pop.example\x7f.com:110", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        mailcheck::ServerAddress address;
        address.strHost = "untouched";
        address.nPort = 7;
        const BOOL parsed = mailcheck::ParseServerAddress(c.text, 110, address);
        EXPECT_EQ(parsed, c.parses ? TRUE : FALSE);
        if (c.parses) {
            EXPECT_EQ(std::string(address.strHost), c.host);
            EXPECT_EQ(address.nPort, c.port);
            EXPECT_EQ(address.bTls, c.tls ? TRUE : FALSE);
        } else {
            // A failed reading leaves the address as it was.
            EXPECT_EQ(std::string(address.strHost), "untouched");
            EXPECT_EQ(address.nPort, 7u);
        }
    }
}

TEST(ServerAddress, PlainHostKeepsThePortHandedOver) {
    // Whatever port the caller gives, a plain host takes it unchanged, 995 included:
    // only the field's own forms choose TLS.
    for (const int port : {110, 995, 2110}) {
        mailcheck::ServerAddress address;
        ASSERT_TRUE(mailcheck::ParseServerAddress("pop.example.com", port, address));
        EXPECT_EQ(address.nPort, static_cast<UINT>(port));
        EXPECT_FALSE(address.bTls);
    }
}

TEST(MailProviders, EachHostFindsItsProvider) {
    const struct {
        const char* host;
        const char* provider; // null: none
    } cases[] = {
        {"outlook.office365.com", "Microsoft"},
        {"POP-MAIL.OUTLOOK.COM", "Microsoft"},
        {"pop.gmail.com", "Google"},
        {"pop.gmail.com:995", nullptr},
        {"gmail.com", nullptr},
        {"outlook.office365.com.evil", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        const mailcheck::MailProvider* provider = mailcheck::FindMailProvider(c.host);
        ASSERT_EQ(provider != nullptr, c.provider != nullptr);
        if (provider) {
            EXPECT_EQ(provider->name, c.provider);
        }
    }
    // What the sign-in needs, for each: endpoints over HTTPS, a scope, the option's name.
    for (const mailcheck::MailProvider& provider : mailcheck::MailProviders()) {
        SCOPED_TRACE(std::string(provider.name));
        EXPECT_EQ(provider.authorizeUrl.substr(0, 8), "https://");
        EXPECT_EQ(provider.tokenUrl.substr(0, 8), "https://");
        EXPECT_FALSE(provider.scope.empty());
        EXPECT_FALSE(provider.clientIdOption.empty());
        EXPECT_EQ(provider.nPort, 995);
        EXPECT_TRUE(provider.bTls);
    }
}

TEST(ServerAddress, HostsOnThisMachineAreReachedOverNoNetwork) {
    for (const char* host : {"localhost", "LocalHost", "mail.localhost", "127.0.0.1", "127.1.2.3"})
        EXPECT_TRUE(mailcheck::IsOnThisMachine(host)) << host;
    for (const char* host : {"localhost.example.org", "notlocalhost", "128.0.0.1", "10.127.0.1",
                             "pop.example.org", ""})
        EXPECT_FALSE(mailcheck::IsOnThisMachine(host)) << host;
}

} // namespace
