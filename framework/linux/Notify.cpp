#include "framework/Notify.h"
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
// may have taken the name since.

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// The size of the icon sent along; services scale it to their own.
constexpr int kIconPixels = 64;
// The service's own expiry.
constexpr int kServiceExpiry = -1;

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

struct Request {
    QString title;
    QString text;
    std::optional<ImageData> image;
};

// One notification at a time: each Notify replaces the one shown before by its id.
// A request made while the previous call still waits for its id follows once the id
// is known, so that it replaces rather than stacks.
class Notifier : public QObject {
public:
    void Show(Request request) {
        if (m_waiting) {
            m_next = std::move(request);
            return;
        }
        Send(std::move(request));
    }

private:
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
        // A service that cannot say reads no markup: the text goes as it is.
        Notify(request, !reply.isError() && reply.value().contains(QStringLiteral("body-markup")));
    }

    void Notify(const Request& request, bool markup) {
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
        call << QGuiApplication::applicationDisplayName() << m_id << QString() << request.title
             << (markup ? EscapedMarkup(request.text) : request.text) << QStringList() << hints
             << kServiceExpiry;
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
        const uint replaced = m_id;
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this,
                         [this, replaced](QDBusPendingCallWatcher* finished) {
                             Answered(*finished, replaced);
                             finished->deleteLater();
                         });
    }

    void Answered(const QDBusPendingReply<uint>& reply, uint replaced) {
        m_waiting = false;
        if (!reply.isError()) {
            m_id = reply.value();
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

    uint m_id = 0; // the notification shown last, as the service numbered it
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

BOOL ShowNotification(HWND /*hWnd*/, UINT /*uID*/, HICON hIcon, LPCTSTR lpszTitle,
                      LPCTSTR lpszText) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ||
        !QDBusConnection::sessionBus().isConnected())
        return FALSE;
    TheNotifier().Show({QString::fromUtf8(lpszTitle ? lpszTitle : ""),
                        QString::fromUtf8(lpszText ? lpszText : ""), ImageOf(hIcon)});
    return TRUE;
}

} // namespace afx
