// The Linux notification backend against a recording notification service on a
// private session bus (tests/fixtures/with-keyring.sh: a bus that activates nothing):
// what Notify carries, one notification at a time, and a bus without a service; and
// against dunst, what a real service makes of the text.
#include "framework/Icon.h"
#include "framework/Notify.h"
#include "framework/Wnd.h"
#include "res/Resource.h"
#include "tests/support/EventLoop.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVirtualObject>
#include <QGuiApplication>
#include <QProcess>
#include <QStringList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using testsupport::WaitFor;

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// One Notify as the service received it.
struct NotifyCall {
    QString appName;
    uint replacesId = 0;
    QString appIcon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int expireTimeout = 0;
};

// A notification service that records each call on a connection of its own and
// answers with ids of its own numbering (a replaced one keeps its id: an id the
// notifier kept from another test's service, too), at once or
// when the test releases the held replies.
class RecordingService : public QDBusVirtualObject {
public:
    bool Start() {
        m_bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
            QDBusConnection::SessionBus, QStringLiteral("mobrik-test-notifications")));
        return m_bus->registerVirtualObject(kPath, this) && m_bus->registerService(kService);
    }
    void Stop() {
        m_bus->unregisterService(kService);
        m_bus->unregisterObject(kPath);
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        const QList<QVariant> args = message.arguments();
        if (message.member() == QStringLiteral("Notify") && args.size() == 8) {
            NotifyCall call;
            call.appName = args[0].toString();
            call.replacesId = args[1].toUInt();
            call.appIcon = args[2].toString();
            call.summary = args[3].toString();
            call.body = args[4].toString();
            call.actions = args[5].toStringList();
            call.hints = qdbus_cast<QVariantMap>(args[6]);
            call.expireTimeout = args[7].toInt();
            notifies.push_back(call);
            if (hold)
                m_held.push_back(message);
            else
                Answer(message);
        } else if (message.member() == QStringLiteral("GetCapabilities") && args.isEmpty()) {
            ++capabilityCalls;
            m_bus->send(message.createReply(QVariant::fromValue(capabilities)));
        } else if (message.member() == QStringLiteral("CloseNotification") && args.size() == 1) {
            closed.push_back(args[0].toUInt());
            m_bus->send(message.createReply());
        } else {
            m_bus->send(message.createErrorReply(QDBusError::UnknownMethod, message.member()));
        }
        return true;
    }
    QString introspect(const QString&) const override { return {}; }

    // A signal of the service's, as its owner sends it; or from another connection
    // of the bus that names the same path and interface.
    void Emit(const QString& name, uint id, const QString& text, bool fromTheOwner = true) {
        QDBusMessage signal = QDBusMessage::createSignal(
            kPath, QStringLiteral("org.freedesktop.Notifications"), name);
        signal << id << text;
        if (fromTheOwner) {
            m_bus->send(signal);
            return;
        }
        if (!m_impostor)
            m_impostor = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
                QDBusConnection::SessionBus, QStringLiteral("mobrik-test-impostor")));
        m_impostor->send(signal);
    }

    void Release() {
        for (const QDBusMessage& message : m_held)
            Answer(message);
        m_held.clear();
    }

    std::vector<NotifyCall> notifies;
    std::vector<uint> closed;
    std::vector<uint> answered;
    QStringList capabilities{QStringLiteral("body")};
    int capabilityCalls = 0;
    bool hold = false;
    bool newIdEachTime = false; // a service that shows a replacement beside the old one

private:
    void Answer(const QDBusMessage& message) {
        const uint replaces = message.arguments()[1].toUInt();
        const uint id = replaces && !newIdEachTime ? replaces : ++s_lastId;
        answered.push_back(id);
        m_bus->send(message.createReply(QVariant::fromValue(id)));
    }

    std::unique_ptr<QDBusConnection> m_bus;
    std::unique_ptr<QDBusConnection> m_impostor;
    std::vector<QDBusMessage> m_held;
    static inline uint s_lastId = 40; // never the same id twice in the process
};

class NotifyQt : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_service.Start()) << "the service name is taken"; }
    void TearDown() override {
        // Every reply in, so that the next test starts with nothing waiting.
        m_service.hold = false;
        m_service.Release();
        const std::size_t sent = m_service.notifies.size();
        QCoreApplication::processEvents();
        EXPECT_EQ(m_service.notifies.size(), sent);
        m_service.Stop();
    }

    static afx::BOOL Show(const char* text) {
        return afx::ShowNotification(nullptr, res::IDR_TRAY_MENU, afx::LoadIcon(res::IDI_APP),
                                     "Mobrik?", text);
    }

    RecordingService m_service;
};

TEST_F(NotifyQt, NotifyCarriesTheTextTheProgramsNameAndIconAndNoSound) {
    ASSERT_TRUE(Show("2 new message(s) on pop.example.org"));
    ASSERT_TRUE(WaitFor("the Notify call", [&] { return m_service.answered.size() == 1; }));
    const NotifyCall& call = m_service.notifies.at(0);
    EXPECT_EQ(call.summary.toStdString(), "Mobrik?");
    EXPECT_EQ(call.body.toStdString(), "2 new message(s) on pop.example.org");
    EXPECT_EQ(call.appName.toStdString(), "mobrik");
    EXPECT_TRUE(call.actions.isEmpty());
    EXPECT_EQ(call.expireTimeout, -1) << "the service's own expiry";
    EXPECT_EQ(call.hints.value(QStringLiteral("desktop-entry")).toString().toStdString(),
              MOBRIK_DESKTOP_FILE_NAME)
        << "the name of the package's desktop file, without .desktop";
    EXPECT_EQ(call.hints.value(QStringLiteral("category")).toString().toStdString(),
              "email.arrived");
    for (const char* sound : {"sound-file", "sound-name", "suppress-sound"})
        EXPECT_FALSE(call.hints.contains(QString::fromLatin1(sound))) << sound;

    // The program's icon as pixels: (iiibiiay), RGBA rows.
    ASSERT_TRUE(call.hints.contains(QStringLiteral("image-data")));
    const auto image = call.hints.value(QStringLiteral("image-data")).value<QDBusArgument>();
    EXPECT_EQ(image.currentSignature().toStdString(), "(iiibiiay)");
    int width = 0, height = 0, stride = 0, bits = 0, channels = 0;
    bool alpha = false;
    QByteArray pixels;
    image.beginStructure();
    image >> width >> height >> stride >> alpha >> bits >> channels >> pixels;
    image.endStructure();
    EXPECT_GE(width, 32);
    EXPECT_EQ(height, width);
    EXPECT_TRUE(alpha);
    EXPECT_EQ(bits, 8);
    EXPECT_EQ(channels, 4);
    EXPECT_GE(stride, width * 4);
    EXPECT_EQ(pixels.size(), stride * height);
    int opaque = 0;
    for (qsizetype i = 3; i < pixels.size(); i += 4)
        opaque += static_cast<unsigned char>(pixels[i]) == 255 ? 1 : 0;
    EXPECT_GT(opaque, width * height / 4) << "the icon's pixels, not an empty image";
}

// The server field is the user's text: a service that reads markup in the body gets
// it escaped, so that it shows as typed; one that does not gets it as it is.
TEST_F(NotifyQt, TheTextIsEscapedWhereTheServiceReadsMarkup) {
    const char* text = "1 new message(s) on <b>pop</b>&<a href=\"file:///etc\">x</a><img src=/y>";
    struct Case {
        QStringList capabilities;
        const char* body;
    };
    const Case cases[] = {
        {{QStringLiteral("body"), QStringLiteral("body-markup"), QStringLiteral("body-hyperlinks")},
         "1 new message(s) on &lt;b&gt;pop&lt;/b&gt;&amp;&lt;a href=\"file:///etc\"&gt;x&lt;/a&gt;"
         "&lt;img src=/y&gt;"},
        {{QStringLiteral("body")}, text},
        {{}, text},
    };
    std::size_t count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capabilities.join(u' ').toStdString());
        m_service.capabilities = c.capabilities;
        const int asked = m_service.capabilityCalls;
        ASSERT_TRUE(Show(text));
        ++count;
        ASSERT_TRUE(WaitFor("the answer", [&] { return m_service.answered.size() == count; }));
        EXPECT_EQ(m_service.notifies.back().body.toStdString(), c.body);
        EXPECT_EQ(m_service.capabilityCalls, asked + 1) << "asked each time";
    }
}

TEST_F(NotifyQt, EachNotificationReplacesTheOneBefore) {
    std::size_t count = 0;
    for (const char* text :
         {"1 new message(s) on a", "3 new message(s) on a", "1 new message(s) on b"}) {
        ASSERT_TRUE(Show(text));
        ++count;
        ASSERT_TRUE(WaitFor("the answer", [&] { return m_service.answered.size() == count; }));
    }
    ASSERT_EQ(m_service.notifies.size(), 3u);
    EXPECT_EQ(m_service.notifies[1].replacesId, m_service.answered[0]);
    EXPECT_EQ(m_service.notifies[2].replacesId, m_service.answered[0]);
    EXPECT_EQ(m_service.notifies[2].body.toStdString(), "1 new message(s) on b");
    EXPECT_TRUE(m_service.closed.empty());
}

TEST_F(NotifyQt, ANotificationAskedForWhileTheLastIdIsAwaitedStillReplaces) {
    m_service.hold = true;
    ASSERT_TRUE(Show("1 new message(s) on a"));
    ASSERT_TRUE(WaitFor("the first call", [&] { return m_service.notifies.size() == 1; }));
    ASSERT_TRUE(Show("2 new message(s) on a"));
    ASSERT_TRUE(Show("4 new message(s) on a")); // the newest wins; the middle one is moot
    QCoreApplication::processEvents();
    EXPECT_EQ(m_service.notifies.size(), 1u) << "nothing sent before the first id is known";
    m_service.hold = false;
    m_service.Release();
    ASSERT_TRUE(WaitFor("the waiting call", [&] { return m_service.notifies.size() == 2; }));
    EXPECT_EQ(m_service.notifies[1].replacesId, m_service.answered[0]);
    EXPECT_EQ(m_service.notifies[1].body.toStdString(), "4 new message(s) on a");
    ASSERT_TRUE(WaitFor("its answer", [&] { return m_service.answered.size() == 2; }));
}

TEST_F(NotifyQt, AServiceThatShowsTheReplacementBesideTheOldOneHasTheOldOneClosed) {
    m_service.newIdEachTime = true;
    ASSERT_TRUE(Show("1 new message(s) on a"));
    ASSERT_TRUE(WaitFor("the first answer", [&] { return m_service.answered.size() == 1; }));
    ASSERT_TRUE(Show("2 new message(s) on a"));
    ASSERT_TRUE(WaitFor("the old one closed", [&] {
        return !m_service.closed.empty() && m_service.closed.back() == m_service.answered[0];
    }));
    EXPECT_NE(m_service.answered[1], m_service.answered[0]);
}

// A desktop without a notification service: the call goes out, the bus answers that
// nobody serves the name, and nothing else happens; a service that starts later gets
// the next notification, a fresh one. (A process of its own: notify_qt_no_service_test.)
// The window a click reaches: it keeps the tray icon's callback messages.
class ClickOwner : public afx::CWnd {
public:
    struct Got {
        afx::WPARAM wParam;
        afx::LPARAM lParam;
    };
    std::vector<Got> clicks;
    afx::LRESULT WindowProc(afx::UINT message, afx::WPARAM wParam, afx::LPARAM lParam) override {
        if (message == res::WM_TRAY_NOTIFY)
            clicks.push_back({wParam, lParam});
        return Default();
    }
};

// Processes events for a while: for what must not happen.
void Settle(int ms = 300) {
    testsupport::PumpFor(std::chrono::milliseconds(ms));
}

// A click is offered only where the service lists "actions" and the caller asks
// for one: the default action and the labelled one, both with the label (escaped
// where the service reads markup).
TEST_F(NotifyQt, ActionsAreOfferedOnlyWhereTheServiceShowsThemAndAClickIsAsked) {
    ClickOwner owner;
    ASSERT_TRUE(owner.CreateEx("click owner"));
    struct Case {
        QStringList capabilities;
        afx::UINT clickMessage;
        QStringList actions;
    };
    const Case cases[] = {
        {{"body", "actions"},
         res::WM_TRAY_NOTIFY,
         {"default", "Open <mail>", "open-mail", "Open <mail>"}},
        {{"body", "body-markup", "actions"},
         res::WM_TRAY_NOTIFY,
         {"default", "Open &lt;mail&gt;", "open-mail", "Open &lt;mail&gt;"}},
        {{"body"}, res::WM_TRAY_NOTIFY, {}},
        {{"body", "actions"}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capabilities.join(u' ').toStdString() + (c.clickMessage ? " click" : ""));
        m_service.capabilities = c.capabilities;
        const std::size_t before = m_service.answered.size();
        ASSERT_TRUE(afx::ShowNotification(owner.m_hWnd, res::IDR_TRAY_MENU,
                                          afx::LoadIcon(res::IDI_APP), "Mobrik?", "1 new",
                                          c.clickMessage, "Open <mail>"));
        ASSERT_TRUE(WaitFor("the Notify call", [&] { return m_service.answered.size() > before; }));
        EXPECT_EQ(m_service.notifies.back().actions, c.actions);
    }
}

// The service's ActionInvoked for the notification shown last (either action)
// reaches the window posted, as the balloon's click does on Windows; the token
// that came with it is there to take, once. Another id, another action, a
// notification without a click, or the same signal from anyone but the service's
// owner: nothing.
TEST_F(NotifyQt, TheServicesClickReachesTheWindowWithItsToken) {
    ClickOwner owner;
    ASSERT_TRUE(owner.CreateEx("click owner"));
    m_service.capabilities = {QStringLiteral("body"), QStringLiteral("actions")};
    const auto show = [&](afx::UINT clickMessage) {
        const std::size_t before = m_service.answered.size();
        EXPECT_TRUE(afx::ShowNotification(owner.m_hWnd, res::IDR_TRAY_MENU,
                                          afx::LoadIcon(res::IDI_APP), "Mobrik?", "1 new",
                                          clickMessage, "Open mail"));
        EXPECT_TRUE(WaitFor("the Notify call", [&] { return m_service.answered.size() > before; }));
        return m_service.answered.back();
    };
    const uint id = show(res::WM_TRAY_NOTIFY);

    m_service.Emit(QStringLiteral("ActionInvoked"), id + 1000, QStringLiteral("default"));
    m_service.Emit(QStringLiteral("ActionInvoked"), id, QStringLiteral("reply"));
    m_service.Emit(QStringLiteral("ActionInvoked"), id, QStringLiteral("default"), false);
    Settle();
    EXPECT_TRUE(owner.clicks.empty()) << "another id, another action, or not the service";

    m_service.Emit(QStringLiteral("ActivationToken"), id, QStringLiteral("token-1"));
    m_service.Emit(QStringLiteral("ActionInvoked"), id, QStringLiteral("default"));
    ASSERT_TRUE(WaitFor("the click", [&] { return owner.clicks.size() == 1; }));
    EXPECT_EQ(owner.clicks[0].wParam, res::IDR_TRAY_MENU);
    EXPECT_EQ(owner.clicks[0].lParam, static_cast<afx::LPARAM>(afx::NIN_BALLOONUSERCLICK));
    EXPECT_EQ(afx::TakeNotificationActivationToken(), "token-1");
    EXPECT_EQ(afx::TakeNotificationActivationToken(), "") << "taken once";

    m_service.Emit(QStringLiteral("ActionInvoked"), id, QStringLiteral("open-mail"));
    ASSERT_TRUE(WaitFor("the labelled action", [&] { return owner.clicks.size() == 2; }));

    const uint plain = show(0);
    m_service.Emit(QStringLiteral("ActivationToken"), plain, QStringLiteral("token-2"));
    m_service.Emit(QStringLiteral("ActionInvoked"), plain, QStringLiteral("default"));
    Settle();
    EXPECT_EQ(owner.clicks.size(), 2u) << "a notification offered without a click";
    EXPECT_EQ(afx::TakeNotificationActivationToken(), "");
}

TEST(NotifyQtNoService, NothingIsShownAndALaterServiceGetsTheNextOne) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    ASSERT_FALSE(bus.interface()->isServiceRegistered(kService).value());
    EXPECT_TRUE(afx::ShowNotification(nullptr, res::IDR_TRAY_MENU, afx::LoadIcon(res::IDI_APP),
                                      "Mobrik?", "1 new message(s) on a"));
    // Calls on one connection are routed in order: once the bus has refused this
    // one, it has refused ours.
    QDBusPendingCall probe = bus.asyncCall(QDBusMessage::createMethodCall(
        kService, kPath, kService, QStringLiteral("GetServerInformation")));
    ASSERT_TRUE(WaitFor("the bus's answer", [&] { return probe.isFinished(); }));
    EXPECT_EQ(probe.error().type(), QDBusError::ServiceUnknown);

    RecordingService service;
    ASSERT_TRUE(service.Start());
    EXPECT_TRUE(afx::ShowNotification(nullptr, res::IDR_TRAY_MENU, afx::LoadIcon(res::IDI_APP),
                                      "Mobrik?", "2 new message(s) on a"));
    ASSERT_TRUE(WaitFor("the call", [&] { return service.answered.size() == 1; }));
    ASSERT_EQ(service.notifies.size(), 1u);
    EXPECT_EQ(service.notifies[0].body.toStdString(), "2 new message(s) on a");
    EXPECT_EQ(service.notifies[0].replacesId, 0u);
    service.Stop();
}

// dunst, a service that reads markup, shows the server field as typed: what it hands
// to Pango holds no tag of the text, and no link is made of it.
// (A process of its own: notify_qt_dunst_test, inside tests/fixtures/with-dunst.sh.)
TEST(NotifyQtDunst, MarkupInTheTextShowsAsTyped) {
    const char* log = std::getenv("MOBRIK_DUNST_LOG");
    ASSERT_TRUE(log) << "run inside tests/fixtures/with-dunst.sh";
    ASSERT_TRUE(afx::ShowNotification(nullptr, res::IDR_TRAY_MENU, afx::LoadIcon(res::IDI_APP),
                                      "Mobrik?",
                                      "1 new message(s) on <b>pop</b>&<a "
                                      "href=\"file:///etc/passwd\">x</a><img src=\"/y.png\"/>"));
    // dunst writes each notification as one block, its "}" last.
    std::string entry;
    ASSERT_TRUE(WaitFor("dunst's record of the notification", [&] {
        std::ifstream file(log);
        const std::string text{std::istreambuf_iterator<char>(file), {}};
        const std::size_t start = text.find("summary: 'Mobrik?'");
        const std::size_t end = text.find("\n}", start);
        if (start == std::string::npos || end == std::string::npos)
            return false;
        entry = text.substr(start, end - start);
        return true;
    }));
    EXPECT_NE(
        entry.find("formatted: '<b>Mobrik?</b>\n1 new message(s) on &lt;b&gt;pop&lt;/b&gt;&amp;"
                   "&lt;a href=\"file:///etc/passwd\"&gt;x&lt;/a&gt;&lt;img "
                   "src=\"/y.png\"/&gt;'"),
        std::string::npos)
        << entry;
    EXPECT_EQ(entry.find("[x]"), std::string::npos) << "no link with the text x: " << entry;
}

// dunst offers the actions, and its "action" command (a user's click that runs the
// default action, here from dunstctl) reaches the window within a second.
TEST(NotifyQtDunst, DunstsDefaultActionReachesTheWindow) {
    const char* log = std::getenv("MOBRIK_DUNST_LOG");
    ASSERT_TRUE(log) << "run inside tests/fixtures/with-dunst.sh";
    ClickOwner owner;
    ASSERT_TRUE(owner.CreateEx("click owner"));
    ASSERT_TRUE(afx::ShowNotification(owner.m_hWnd, res::IDR_TRAY_MENU, afx::LoadIcon(res::IDI_APP),
                                      "Mobrik?", "clickable", res::WM_TRAY_NOTIFY, "Open mail"));
    ASSERT_TRUE(WaitFor("dunst's record of the notification", [&] {
        std::ifstream file(log);
        const std::string text{std::istreambuf_iterator<char>(file), {}};
        return text.find("body: 'clickable'") != std::string::npos;
    }));
    QProcess dunstctl;
    dunstctl.start(QStringLiteral("dunstctl"), {QStringLiteral("action"), QStringLiteral("0")});
    ASSERT_TRUE(dunstctl.waitForFinished(5000));
    ASSERT_EQ(dunstctl.exitCode(), 0) << dunstctl.readAllStandardError().toStdString();
    testsupport::PumpUntil([&] { return !owner.clicks.empty(); }, std::chrono::seconds(1));
    ASSERT_EQ(owner.clicks.size(), 1u) << "no click within 1 s of dunst's action";
    EXPECT_EQ(owner.clicks[0].lParam, static_cast<afx::LPARAM>(afx::NIN_BALLOONUSERCLICK));
}

// No session bus at all (run with DBUS_SESSION_BUS_ADDRESS pointing nowhere).
// (A process of its own: notify_qt_no_bus_test.)
TEST(NotifyQtNoBus, NothingCanBeShown) {
    EXPECT_FALSE(afx::ShowNotification(nullptr, res::IDR_TRAY_MENU, afx::LoadIcon(res::IDI_APP),
                                       "Mobrik?", "1 new message(s) on a"));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv); // the click's window is a widget
    QCoreApplication::setApplicationName(QStringLiteral("mobrik")); // as the program names itself
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
