// The form's sign-in on the recording fakes: the button beside the password follows
// the server and user fields, a click opens the browser at the provider and waits
// without the window waiting, a refusal tells one box and stores nothing, and
// signing out forgets the stored sign-in. The loopback listener is real: the test
// plays the browser that comes back to it.
#include "app/CheckCycle.h"
#include "app/MailCheckApp.h"
#include "app/MailCheckDlg.h"
#include "framework/DataExchange.h"
#include "framework/Redirect.h"
#include "framework/Socket.h"
#include "res/Resource.h"
#include "settings/SignInStore.h"
#include "tests/app/MailCheckDlgTestAccess.h"
#include "tests/fakes/EventLog.h"
#include "tests/fakes/FakeApp.h"
#include "tests/fakes/FakeDialog.h"
#include "tests/fakes/FakeLaunch.h"
#include "tests/fakes/FakeMessageBox.h"
#include "tests/fakes/FakeWnd.h"
#include "tests/fakes/FakeWorker.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

using namespace afx;
using app::CMailCheckApp;
using app::CMailCheckDlg;

namespace {

// Both the client ids and the stored sign-in are written under this one section, so the tests
// prepare the account's store before the form reads it.
constexpr const char* kStoreKey = "Halvenox\\Mobrik\\Account";
constexpr const char* kUser = "jo@outlook.com";

std::string Text(UINT nID) {
    CString text;
    text.LoadString(nID);
    return std::string(text.View());
}

// The provider's name fills the first placeholder of the string and the second is filled with
// nothing, so an expected note is built from the same resource as the text on the form.
std::string Text(UINT nID, const char* provider) {
    CString text;
    AfxFormatString2(text, nID, provider, "");
    return std::string(text.View());
}

// A query parameter of a URL, percent-decoded, as the program's listener reads one.
std::string Parameter(const std::string& url, const std::string& name) {
    const std::size_t query = url.find('?');
    // A URL without a query gives an empty string, so a comparison with an expected value fails
    // plainly instead of reading past the end.
    if (query == std::string::npos)
        return "";
    return std::string(QueryParameter(std::string_view(url).substr(query + 1), name).View());
}

// The browser coming back to the program's listener with a query.
void ComeBack(unsigned port, const std::string& query) {
    // This runs on a thread of its own and reports nothing: when the connection fails it just
    // returns, and the failure shows in the expectations of the test that called it.
    CSocket socket;
    socket.SetTimeout(5000);
    if (!socket.Create() || !socket.Connect("127.0.0.1", port))
        return;
    socket.StartDeadline();
    // The empty line after the Host header ends the request head, which tells the listener that
    // the request is complete.
    const std::string request = "GET /?" + query + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    socket.Send(request.data(), static_cast<int>(request.size()));
    char buffer[512];
    // The answer is read to its end and dropped. Closing the socket with the answer unread could
    // reset the connection while the listener is still sending.
    while (socket.Receive(buffer, sizeof buffer) > 0) {
    }
}

void StoreText(const char* entry, const std::string& text) {
    std::vector<BYTE> data(text.begin(), text.end());
    // The terminating zero belongs to the stored data of a text value, so "abc" is stored as four
    // bytes.
    data.push_back(0);
    fake::Store(kStoreKey, entry, {ProfileValue::Type::Text, data});
}

class SignInForm : public ::testing::Test {
protected:
    void SetUp() override {
        fake::ResetAll();
        fake::CreateControls(res::IDD_MAIN);
        // A fatal failure here keeps the test body from running, since both the loopback listener
        // and the test's browser need sockets.
        ASSERT_TRUE(AfxSocketInit());
    }

    // The program runs with its form shown, and user acts on it.
    void Run(const std::function<void(CMailCheckDlg&)>& user) {
        // The callback takes the place of the modal loop, so it must be set before InitInstance
        // opens the form. It runs inside that call, which is why the tests may capture their
        // locals by reference and check them once Run returns.
        fake::Dialog().whileModal = [user](CDialog& dialog) {
            user(static_cast<CMailCheckDlg&>(dialog));
            // A failed ASSERT inside user only leaves that function, so the form is still closed
            // here and Run still returns.
            dialog.EndDialog(static_cast<int>(IDCANCEL));
        };
        m_app.InitInstance();
    }

    // Typing into a field: its text, and the change that the edit control tells.
    static void Type(CMailCheckDlg& window, int nID, const std::string& text) {
        // The text goes in before the message, because the handler of the change reads the
        // control. Setting the fake's text alone tells the window nothing.
        fake::Dialog().controls[nID].text = text;
        window.Dispatch(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nID), EN_CHANGE), 0);
    }
    static void Click(CMailCheckDlg& window, int nID) {
        window.Dispatch(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nID), BN_CLICKED), 0);
    }
    static const fake::Control& Control(int nID) { return fake::Dialog().controls[nID]; }
    static void GiveClientId() { StoreText("MOBRIK_MICROSOFT_CLIENT_ID", "my-own-client"); }

    CMailCheckApp m_app;
};

TEST_F(SignInForm, TheButtonIsOfferedForAKnownProvidersServerAsItIsTyped) {
    GiveClientId();
    struct Case {
        const char* server;
        bool offered;
    };
    Run([](CMailCheckDlg& window) {
        Type(window, res::IDC_USER, kUser);
        // The cases alternate between offered and not offered, so the button has to appear and
        // disappear again as the text changes. Case, a port and a scheme do not matter, but the
        // whole host must match: a name that merely begins with a provider's host gets no button.
        for (const Case& c : {Case{"outlook.office365.com", true}, Case{"pop.example.org", false},
                              Case{"POP.GMAIL.COM", true}, Case{"pop-mail.outlook.com:995", true},
                              Case{"pop3s://pop-mail.outlook.com", true},
                              Case{"outlook.office365.com.evil.example", false}, Case{"", false}}) {
            SCOPED_TRACE(c.server);
            Type(window, res::IDC_SERVER, c.server);
            EXPECT_EQ(Control(res::IDC_SIGN_IN).visible, c.offered);
        }
        // The server's note follows the typing too: a provider's host is reached
        // over TLS.
        Type(window, res::IDC_SERVER, "pop.example.org");
        EXPECT_EQ(Control(res::IDC_SERVER_NOTE).text, Text(res::IDS_NOTE_NOT_ENCRYPTED));
        Type(window, res::IDC_SERVER, "pop.gmail.com");
        EXPECT_EQ(Control(res::IDC_SERVER_NOTE).text, "");
    });
}

TEST_F(SignInForm, WithoutAClientIdTheButtonIsDisabledAndTheNoteSaysWhy) {
    Run([](CMailCheckDlg& window) {
        Type(window, res::IDC_USER, kUser);
        Type(window, res::IDC_SERVER, "outlook.office365.com");
        EXPECT_TRUE(Control(res::IDC_SIGN_IN).visible);
        EXPECT_FALSE(Control(res::IDC_SIGN_IN).enabled);
        EXPECT_EQ(Control(res::IDC_PASSWORD_NOTE).text,
                  Text(res::IDS_NOTE_NO_CLIENT_ID, "Microsoft"));
        // The user's own id, once in the store, makes it usable.
        GiveClientId();
        // The same server is typed again because writing to the store does not notify the form;
        // the change message makes it look for the client id anew.
        Type(window, res::IDC_SERVER, "outlook.office365.com");
        EXPECT_TRUE(Control(res::IDC_SIGN_IN).enabled);
        EXPECT_EQ(Control(res::IDC_SIGN_IN).text, Text(res::IDS_SIGN_IN));
        EXPECT_EQ(Control(res::IDC_PASSWORD_NOTE).text, "");
        // No user name: nothing to sign in to yet.
        Type(window, res::IDC_USER, "");
        EXPECT_FALSE(Control(res::IDC_SIGN_IN).enabled);
    });
    EXPECT_TRUE(fake::Launch().requests.empty());
}

TEST_F(SignInForm, ADeclinedSignInTellsOneBoxAndStoresNothing) {
    GiveClientId();
    // Declared outside the callback, since the address is examined after the form has closed.
    std::string url;
    Run([&](CMailCheckDlg& window) {
        Type(window, res::IDC_SERVER, "outlook.office365.com");
        Type(window, res::IDC_USER, kUser);
        Click(window, res::IDC_SIGN_IN);

        // The browser opened at the provider with the user's name; the window waits
        // for nothing, and offers to cancel meanwhile.
        ASSERT_EQ(fake::Launch().requests.size(), 1u);
        url = fake::Launch().requests[0].text;
        EXPECT_EQ(fake::Launch().requests[0].what, "OpenWebAddress");
        EXPECT_EQ(Control(res::IDC_SIGN_IN).text, Text(res::IDS_SIGN_IN_CANCEL));
        EXPECT_EQ(Control(res::IDC_PASSWORD_NOTE).text,
                  Text(res::IDS_NOTE_SIGNING_IN, "Microsoft"));
        // The wait is queued but has not run yet, which shows that the click itself returned
        // without waiting.
        EXPECT_EQ(fake::PendingWork(), 1);

        const std::string redirect = Parameter(url, "redirect_uri");
        ASSERT_EQ(redirect.rfind("http://127.0.0.1:", 0), 0u) << redirect;
        const unsigned port = static_cast<unsigned>(std::stoul(redirect.substr(17)));
        // The browser needs its own thread because RunWork carries out the wait on this one and
        // returns only when an answer has come. The state from the opened address is sent back
        // with the error, as a provider does.
        std::thread browser(
            [&] { ComeBack(port, "error=access_denied&state=" + Parameter(url, "state")); });
        fake::RunWork();
        // The thread uses port and url by reference and must be joined before this function ends.
        // The posted messages are pumped last, so that the window learns the result the work has
        // left for it.
        browser.join();
        fake::PumpPosted();
    });
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(url.rfind("https://login.microsoftonline.com/common/oauth2/v2.0/authorize?", 0), 0u);
    EXPECT_EQ(Parameter(url, "login_hint"), kUser);
    EXPECT_EQ(Parameter(url, "client_id"), "my-own-client");
    ASSERT_EQ(fake::MessageBoxes().shown.size(), 1u);
    EXPECT_EQ(fake::MessageBoxes().shown[0].text, Text(res::IDS_SIGN_IN_DECLINED, "Microsoft"));
    EXPECT_EQ(fake::MessageBoxes().shown[0].caption, Text(res::IDS_SIGN_IN_FAILED_CAPTION));
    EXPECT_FALSE(settings::PeekSignIn(&m_app));
    EXPECT_EQ(Control(res::IDC_SIGN_IN).text, Text(res::IDS_SIGN_IN));
}

TEST_F(SignInForm, GooglesSignInAsksForARefreshTokenWithConsent) {
    StoreText("MOBRIK_GOOGLE_CLIENT_ID", "my-google-client");
    std::string url;
    Run([&](CMailCheckDlg& window) {
        Type(window, res::IDC_SERVER, "pop.gmail.com");
        Type(window, res::IDC_USER, "jo@gmail.com");
        Click(window, res::IDC_SIGN_IN);
        ASSERT_EQ(fake::Launch().requests.size(), 1u);
        url = fake::Launch().requests[0].text;
        // The second click cancels, so the queued wait can end although no browser comes back in
        // this test.
        Click(window, res::IDC_SIGN_IN);
        fake::RunWork();
        fake::PumpPosted();
    });
    EXPECT_EQ(url.rfind("https://accounts.google.com/o/oauth2/v2/auth?", 0), 0u) << url;
    EXPECT_EQ(Parameter(url, "access_type"), "offline");
    EXPECT_EQ(Parameter(url, "prompt"), "consent");
    EXPECT_EQ(Parameter(url, "scope"), "https://mail.google.com/");
    EXPECT_EQ(Parameter(url, "login_hint"), "jo@gmail.com");
    EXPECT_EQ(Parameter(url, "code_challenge_method"), "S256");
    EXPECT_TRUE(fake::MessageBoxes().shown.empty());
}

TEST_F(SignInForm, CancelEndsTheWaitAtOnceWithoutABox) {
    GiveClientId();
    Run([&](CMailCheckDlg& window) {
        Type(window, res::IDC_SERVER, "outlook.office365.com");
        Type(window, res::IDC_USER, kUser);
        Click(window, res::IDC_SIGN_IN);
        Click(window, res::IDC_SIGN_IN);
        // Checked before the queued work runs: the form returns to its idle state on the click,
        // not when the wait ends.
        EXPECT_EQ(Control(res::IDC_SIGN_IN).text, Text(res::IDS_SIGN_IN));
        EXPECT_EQ(Control(res::IDC_PASSWORD_NOTE).text, "");
        // The cancelled wait returns at once, and its end changes nothing.
        fake::RunWork();
        fake::PumpPosted();
        EXPECT_EQ(Control(res::IDC_SIGN_IN).text, Text(res::IDS_SIGN_IN));
    });
    EXPECT_TRUE(fake::MessageBoxes().shown.empty());
    EXPECT_FALSE(settings::PeekSignIn(&m_app));
}

TEST_F(SignInForm, AStoredSignInForTheAccountOffersSignOutWhichForgetsIt) {
    GiveClientId();
    StoreText(settings::kSignInProviderEntry, "Microsoft");
    StoreText(settings::kSignInAccountEntry, kUser);
    // The token is kept as binary data, unlike the two text entries. These four bytes are enough
    // for the form to offer signing out.
    fake::Store(kStoreKey, settings::kSignInTokenEntry, {ProfileValue::Type::Binary, {1, 2, 3, 4}});
    Run([](CMailCheckDlg& window) {
        Type(window, res::IDC_SERVER, "outlook.office365.com");
        Type(window, res::IDC_USER, "JO@outlook.com"); // the same account, its case aside
        EXPECT_EQ(Control(res::IDC_SIGN_IN).text, Text(res::IDS_SIGN_OUT));
        EXPECT_EQ(Control(res::IDC_PASSWORD_NOTE).text, Text(res::IDS_NOTE_SIGNED_IN, "Microsoft"));
        // Another account, or another provider, is not signed in.
        Type(window, res::IDC_USER, "someone@outlook.com");
        EXPECT_EQ(Control(res::IDC_SIGN_IN).text, Text(res::IDS_SIGN_IN));
        Type(window, res::IDC_USER, kUser);
        Type(window, res::IDC_SERVER, "pop.gmail.com");
        // Only Microsoft's client id is in the store here, so for Google the test asks just that
        // signing out is not offered.
        EXPECT_NE(Control(res::IDC_SIGN_IN).text, Text(res::IDS_SIGN_OUT));
        // Going back to the stored provider makes the button mean signing out again, so the click
        // below acts on the stored account.
        Type(window, res::IDC_SERVER, "outlook.office365.com");

        Click(window, res::IDC_SIGN_IN);
        EXPECT_EQ(Control(res::IDC_SIGN_IN).text, Text(res::IDS_SIGN_IN));
        // The sign-in has to go from two places: the check cycle in memory, tested here, and the
        // store, tested after the form has closed.
        EXPECT_FALSE(app::MailCheckDlgTestAccess::CheckCycle(window).HasSignIn());
    });
    EXPECT_FALSE(settings::PeekSignIn(&m_app));
    EXPECT_TRUE(fake::Launch().requests.empty()) << "signing out opens no browser";
}

} // namespace
