#include "framework/Notify.h"
#include "framework/Wnd.h"
#include "framework/linux/QtIcon.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <utility>

// The freedesktop notification service over D-Bus. Qt's QSystemTrayIcon::showMessage
// is no choice: it needs a tray icon, cannot replace, and gives ordinary messages no
// default action. Calls go out asynchronously: a slow or absent service never holds
// the UI thread. The text carries what the user typed (the server field): where the
// service reads markup in the body, it is escaped, so that it shows as typed and
// never becomes a link or an image. The service is asked each time, as another one
// may have taken the name since. A click comes back as the service's ActionInvoked
// signal, taken only from the service's owner and only for the notification shown
// last; it reaches the window posted, like the tray icon's own messages.

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// The size of the icon sent along; services scale it to their own.
constexpr int kIconPixels = 64;
// The service's own expiry.
constexpr int kServiceExpiry = -1;
// The action a click on the notification itself invokes, and the one with a label.
const QString kDefaultAction = QStringLiteral("default");
const QString kOpenAction = QStringLiteral("open-mail");

// The icon's pixels as the "image-data" hint carries them: (iiibiiay).
struct ImageData {
    int width = 0;
    int height = 0;
    int rowStride = 0;
    bool hasAlpha = true;
    int bitsPerSample = 8;
    int channels = 4;
    QByteArray pixels;
};

QDBusArgument& operator<<(QDBusArgument& argument, const ImageData& image) {
    argument.beginStructure();
    argument << image.width << image.height << image.rowStride << image.hasAlpha
             << image.bitsPerSample << image.channels << image.pixels;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ImageData& image) {
    argument.beginStructure();
    argument >> image.width >> image.height >> image.rowStride >> image.hasAlpha >>
        image.bitsPerSample >> image.channels >> image.pixels;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(ImageData)

namespace afx {

namespace {

std::optional<ImageData> ImageOf(HICON hIcon) {
    const QIcon icon = qt::IconOf(hIcon);
    if (icon.isNull())
        return std::nullopt;
    const QImage image =
        icon.pixmap(kIconPixels, kIconPixels).toImage().convertToFormat(QImage::Format_RGBA8888);
    if (image.isNull())
        return std::nullopt;
    ImageData data;
    data.width = image.width();
    data.height = image.height();
    data.rowStride = static_cast<int>(image.bytesPerLine());
    data.pixels = QByteArray(reinterpret_cast<const char*>(image.constBits()),
                             static_cast<qsizetype>(image.sizeInBytes()));
    return data;
}

// The text as a body that reads markup shows it: the three characters that
// markup gives a meaning, escaped.
QString EscapedMarkup(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'&')
            escaped += QStringLiteral("&amp;");
        else if (c == u'<')
            escaped += QStringLiteral("&lt;");
        else if (c == u'>')
            escaped += QStringLiteral("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

// Where a click on a notification goes: uMessage 0 offers none.
struct ClickTarget {
    HWND hWnd = nullptr;
    UINT uID = 0;
    UINT uMessage = 0;
    QString actionLabel;
};

struct Request {
    QString title;
    QString text;
    std::optional<ImageData> image;
    ClickTarget click;
};

// One notification at a time: each Notify replaces the one shown before by its id.
// A request made while the previous call still waits for its id follows once the id
// is known, so that it replaces rather than stacks.
class Notifier : public QObject {
    Q_OBJECT

public:
    void Show(Request request) {
        Listen();
        if (m_waiting) {
            m_next = std::move(request);
            return;
        }
        Send(std::move(request));
    }

private:
    // Bound to the service's name: the bus hands over only what its owner sends.
    void Listen() {
        if (m_listening)
            return;
        QDBusConnection bus = QDBusConnection::sessionBus();
        m_listening = bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"),
                                  this, SLOT(ActionInvoked(uint, QString))) &&
                      bus.connect(kService, kPath, kInterface, QStringLiteral("ActivationToken"),
                                  this, SLOT(ActivationToken(uint, QString)));
    }

    // First the service's capabilities, then the notification in the form they ask for.
    void Send(Request request) {
        m_waiting = true;
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                           QStringLiteral("GetCapabilities"));
        auto* watcher =
            new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this,
                         [this, request = std::move(request)](QDBusPendingCallWatcher* finished) {
                             const QDBusPendingReply<QStringList> reply = *finished;
                             finished->deleteLater();
                             Capable(reply, request);
                         });
    }

    void Capable(const QDBusPendingReply<QStringList>& reply, const Request& request) {
        const QDBusError::ErrorType error =
            reply.isError() ? reply.error().type() : QDBusError::NoError;
        if (error == QDBusError::ServiceUnknown) {
            // No service: nothing is shown, and a later service gets no stale request.
            m_waiting = false;
            SendNext();
            return;
        }
        // A service that cannot say reads no markup and offers no actions.
        const QStringList capabilities = reply.isError() ? QStringList() : reply.value();
        Notify(request, capabilities.contains(QStringLiteral("body-markup")),
               capabilities.contains(QStringLiteral("actions")));
    }

    void Notify(const Request& request, bool markup, bool actions) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVariantMap hints;
        // The desktop's per-application settings know the program by its desktop
        // file, which is named after the program file, as the application is.
        hints.insert(QStringLiteral("desktop-entry"), QCoreApplication::applicationName());
        hints.insert(QStringLiteral("category"), QStringLiteral("email.arrived"));
        if (request.image)
            hints.insert(QStringLiteral("image-data"), QVariant::fromValue(*request.image));
        QDBusMessage call =
            QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
        ClickTarget click = request.click;
        if (!actions || !m_listening)
            click.uMessage = 0;
        QStringList actionList;
        if (click.uMessage) {
            const QString label = markup ? EscapedMarkup(click.actionLabel) : click.actionLabel;
            actionList << kDefaultAction << label << kOpenAction << label;
        }
        call << QGuiApplication::applicationDisplayName() << m_id << QString() << request.title
             << (markup ? EscapedMarkup(request.text) : request.text) << actionList << hints
             << kServiceExpiry;
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
        const uint replaced = m_id;
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this,
                         [this, replaced, click](QDBusPendingCallWatcher* finished) {
                             Answered(*finished, replaced, click);
                             finished->deleteLater();
                         });
    }

    void Answered(const QDBusPendingReply<uint>& reply, uint replaced, const ClickTarget& click) {
        m_waiting = false;
        if (!reply.isError()) {
            m_id = reply.value();
            m_click = click;
            // A service that showed it beside the old one: the old one goes.
            if (replaced && m_id != replaced)
                Close(replaced);
        }
        SendNext();
    }

    void SendNext() {
        if (m_next) {
            Request next = std::move(*m_next);
            m_next.reset();
            Send(std::move(next));
        }
    }

    static void Close(uint id) {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                           QStringLiteral("CloseNotification"));
        call << id;
        QDBusConnection::sessionBus().asyncCall(call);
    }

public:
    QString TakeToken() { return std::exchange(m_token, QString()); }

private Q_SLOTS:
    // Comes before the action it belongs to.
    void ActivationToken(uint id, const QString& token) {
        if (id && id == m_id && m_click.uMessage)
            m_token = token;
    }

    void ActionInvoked(uint id, const QString& action) {
        if (!id || id != m_id || !m_click.uMessage ||
            (action != kDefaultAction && action != kOpenAction))
            return;
        PostMessage(m_click.hWnd, m_click.uMessage, m_click.uID,
                    static_cast<LPARAM>(NIN_BALLOONUSERCLICK));
    }

private:
    uint m_id = 0;       // the notification shown last, as the service numbered it
    ClickTarget m_click; // where a click on it goes
    QString m_token;     // the token of its last click
    bool m_listening = false;
    bool m_waiting = false;
    std::optional<Request> m_next;
};

Notifier& TheNotifier() {
    static Notifier* notifier = [] {
        qDBusRegisterMetaType<ImageData>();
        return new Notifier; // never freed: a reply may still arrive at exit
    }();
    return *notifier;
}

} // namespace

BOOL ShowNotification(HWND hWnd, UINT uID, HICON hIcon, LPCTSTR lpszTitle, LPCTSTR lpszText,
                      UINT uClickMessage, LPCTSTR lpszActionLabel) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ||
        !QDBusConnection::sessionBus().isConnected())
        return FALSE;
    TheNotifier().Show({QString::fromUtf8(lpszTitle ? lpszTitle : ""),
                        QString::fromUtf8(lpszText ? lpszText : ""), ImageOf(hIcon),
                        ClickTarget{hWnd, uID, uClickMessage,
                                    QString::fromUtf8(lpszActionLabel ? lpszActionLabel : "")}});
    return TRUE;
}

CString TakeNotificationActivationToken() {
    if (!QCoreApplication::instance())
        return CString();
    return CString(TheNotifier().TakeToken().toUtf8().constData());
}

} // namespace afx

#include "Notify.moc"
