// The server note's probe, and the tip of a check over TLS, against a real Dovecot
// (tests/fixtures/with-dovecot.sh
// --tls, whose pop3s port shows a valid certificate on 127.0.0.1, an expired one on
// 127.0.0.2, one for another host on 127.0.0.3, one from an untrusted authority on
// 127.0.0.4): only a certificate the check would take counts as secure. The probe
// runs on the fake worker, on the test's thread, and its word comes posted.
#include "app/TlsProbe.h"
#include "framework/Wnd.h"
#include "res/Resource.h"
#include "tests/checkcycle/CheckCycleSupport.h"
#include "tests/fakes/EventLog.h"
#include "tests/fakes/FakeWnd.h"
#include "tests/fakes/FakeWorker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

unsigned PortOf(const char* name) {
    const char* value = std::getenv(name);
    return value ? static_cast<unsigned>(std::stoul(value)) : 0;
}

class ProbeWindow : public afx::CWnd {
public:
    app::CTlsProbe* probe = nullptr;
    std::vector<afx::BOOL> told; // OnDone's answer for each word that came

    afx::LRESULT WindowProc(afx::UINT message, afx::WPARAM wParam, afx::LPARAM lParam) override {
        if (message == res::WM_TLS_PROBE_DONE) {
            told.push_back(probe->OnDone(wParam));
            return 0;
        }
        return afx::CWnd::WindowProc(message, wParam, lParam);
    }
};

class TlsProbe : public testing::Test {
protected:
    void SetUp() override {
        fake::ResetAll();
        fake::AttachWindow(&window);
        ASSERT_NE(PortOf("MOBRIK_DOVECOT_POP3S_PORT"), 0u)
            << "run under tests/fixtures/with-dovecot.sh --tls";
    }
    ProbeWindow window;
};

TEST_F(TlsProbe, OnlyACertificateTheCheckWouldTakeIsSecure) {
    const unsigned pop3s = PortOf("MOBRIK_DOVECOT_POP3S_PORT");
    const unsigned plain = PortOf("MOBRIK_DOVECOT_PORT");
    struct Case {
        const char* host;
        unsigned port;
        bool secure;
    };
    for (const Case& c : {Case{"127.0.0.1", pop3s, true}, Case{"127.0.0.2", pop3s, false},
                          Case{"127.0.0.3", pop3s, false}, Case{"127.0.0.4", pop3s, false},
                          Case{"127.0.0.1", plain, false}}) {
        SCOPED_TRACE(std::string(c.host) + ":" + std::to_string(c.port));
        app::CTlsProbe probe(window, c.port);
        window.probe = &probe;
        window.told.clear();
        probe.Start(c.host);
        EXPECT_FALSE(probe.IsSecure(c.host)) << "nothing known before the word comes";
        EXPECT_EQ(fake::RunWork(), 1);
        fake::PumpPosted();
        EXPECT_EQ(window.told, std::vector<afx::BOOL>{afx::TRUE});
        EXPECT_EQ(probe.IsSecure(c.host), c.secure ? afx::TRUE : afx::FALSE);
        EXPECT_FALSE(probe.IsSecure("127.0.0.9")) << "only the host asked";
        probe.Start(c.host);
        EXPECT_EQ(fake::PendingWork(), 0) << "a host is asked once";
    }
}

TEST_F(TlsProbe, AProbeOfAnotherHostStopsTheOneAskingAndItsWordIsNotTaken) {
    app::CTlsProbe probe(window, PortOf("MOBRIK_DOVECOT_POP3S_PORT"));
    window.probe = &probe;
    probe.Start("127.0.0.1");
    probe.Start("127.0.0.2");
    EXPECT_EQ(fake::RunWork(), 2);
    fake::PumpPosted();
    EXPECT_EQ(window.told, (std::vector<afx::BOOL>{afx::FALSE, afx::TRUE}));
    EXPECT_FALSE(probe.IsSecure("127.0.0.1")) << "the stopped probe's word is not taken";
    EXPECT_FALSE(probe.IsSecure("127.0.0.2"));
}

// A check that counted over TLS says nothing of encryption; the same mailbox reached
// without TLS is "not encrypted".
class SecureCheck : public checkcycle_test::MainWindowTest {};

TEST_F(SecureCheck, OnlyTheTipOfACheckWithoutTlsSaysNotEncrypted) {
    const char* user = std::getenv("MOBRIK_DOVECOT_USER");
    const char* password = std::getenv("MOBRIK_DOVECOT_PASSWORD");
    ASSERT_TRUE(user && password);
    const std::string pop3s = std::to_string(PortOf("MOBRIK_DOVECOT_POP3S_PORT"));
    const std::string plain = std::to_string(PortOf("MOBRIK_DOVECOT_PORT"));
    struct Case {
        std::string server;
        const char* tipEnd;
    };
    for (const Case& c : {Case{"pop3s://127.0.0.1:" + pop3s, "checked 14:02"},
                          Case{"127.0.0.1:" + plain, "checked 14:02, not encrypted"}}) {
        SCOPED_TRACE(c.server);
        Cycle().Arm(c.server.c_str(), 110, user, password, 1, app::kFirstCheckDelayMs);
        Check();
        const std::string tip = LastTip();
        EXPECT_TRUE(tip.starts_with("Mobrik - ") && tip.ends_with(c.tipEnd)) << tip;
    }
}

} // namespace
