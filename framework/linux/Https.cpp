// Qt Network in the calling worker's own event loop: the manager, its reply and the
// loop live and die on that thread.
#include "framework/Https.h"

#include <QByteArray>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

namespace afx {
namespace {

// How often the cancel flag is looked at.
constexpr int kCancelLookMs = 20;

HttpsFailure FromError(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::NoError:
        return HttpsFailure::None;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return HttpsFailure::Connect;
    case QNetworkReply::SslHandshakeFailedError:
        return HttpsFailure::Certificate;
    case QNetworkReply::TimeoutError:
        return HttpsFailure::TimedOut;
    default:
        // An HTTP status that Qt counts as an error still carries a response.
        return HttpsFailure::None;
    }
}

// A secret-bearing buffer that Qt handed back, overwritten before it goes.
void Wipe(QByteArray& bytes) {
    if (!bytes.isEmpty())
        SecureWipe(bytes.data(), static_cast<std::size_t>(bytes.size()));
    bytes.clear();
}

} // namespace

HttpsResponse HttpsPost(const HttpsRequest& request) {
    HttpsResponse response;
    const QUrl url(QString::fromStdString(request.url), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        response.failure = HttpsFailure::BadAddress;
        return response;
    }
    QNetworkRequest post(url);
    post.setHeader(QNetworkRequest::ContentTypeHeader,
                   QByteArrayLiteral("application/x-www-form-urlencoded"));
    post.setRawHeader("Accept", "application/json");
    post.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                      QNetworkRequest::ManualRedirectPolicy);
    // Qt checks the peer and its name by default; the configuration only widens the
    // authorities, never the check.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    if (!request.extraAuthorityPem.empty()) {
        tls.addCaCertificates(QSslCertificate::fromData(
            QByteArray::fromStdString(request.extraAuthorityPem), QSsl::Pem));
    }
    post.setSslConfiguration(tls);

    QNetworkAccessManager manager;
    manager.setAutoDeleteReplies(false);
    // Qt keeps the body until the request is sent: its buffer cannot be wiped here.
    QNetworkReply* reply =
        manager.post(post, QByteArray(request.formBody.GetString(), request.formBody.GetLength()));

    QEventLoop loop;
    bool timedOut = false;
    bool cancelled = false;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    deadline.start(request.nTimeoutMs);
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (request.pCancel && request.pCancel->load()) {
            cancelled = true;
            reply->abort();
        }
    });
    look.start(kCancelLookMs);
    if (!reply->isFinished())
        loop.exec();

    if (cancelled) {
        response.failure = HttpsFailure::Cancelled;
    } else if (timedOut) {
        response.failure = HttpsFailure::TimedOut;
    } else {
        response.failure = FromError(reply->error());
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (response.failure == HttpsFailure::None && !status.isValid())
            response.failure = HttpsFailure::Failed;
        if (response.failure == HttpsFailure::None) {
            response.nStatus = status.toInt();
            QByteArray read = reply->readAll();
            response.body = CString(read.constData(), static_cast<std::size_t>(read.size()));
            Wipe(read);
        }
    }
    delete reply;
    return response;
}

} // namespace afx
