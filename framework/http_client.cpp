// HTTP client.
#include "framework/http_client.h"

#include <cstdlib>
#include <memory>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include "framework/build_settings.h"
#include "framework/thread.h"

namespace {
// Counts posts whose reply has not yet been destroyed.
int postsInFlight = 0;

QNetworkAccessManager& Manager() {
    // Made once on first use and parented to the application object, so it is deleted with it; an
    // application object must already exist at that first call.
    static QNetworkAccessManager* manager = [] {
        auto* m = new QNetworkAccessManager(QCoreApplication::instance());
        return m;
    }();
    return *manager;
}
}  // namespace

namespace ServerSetting {
QString BaseUrl() {
    // The environment variable, when set, replaces the built-in server; both are trimmed.
    if (const char* value = std::getenv("KORVANE_SERVER"); value != nullptr) return QString::fromUtf8(value).trimmed();
    return QString::fromUtf8(KORVANE_DEFAULT_SERVER).trimmed();
}

std::optional<QUrl> PageUrl(const QString& path) {
    QString base = BaseUrl();
    if (base.isEmpty()) return std::nullopt;
    while (base.endsWith('/')) base.chop(1);
    QUrl url(base + path);
    // A URL without a host is refused as well as an invalid one.
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    return url;
}
}  // namespace ServerSetting

QByteArray EncodeForm(const std::vector<std::pair<QString, QString>>& fields) {
    auto encode = [](const QString& text) {
        // Spaces are left unencoded and then turned into '+', the form encoding: "a b&c" becomes
        // "a+b%26c".
        QByteArray encoded = text.toUtf8().toPercentEncoding(" ");
        encoded.replace(' ', '+');
        return encoded;
    };
    QByteArray body;
    for (const auto& [name, value] : fields) {
        if (!body.isEmpty()) body += '&';
        // Pairs are joined with '&' in the order given; no fields give an empty body.
        body += encode(name) + '=' + encode(value);
    }
    return body;
}

void HTTPSocket::SetFormData(const std::vector<std::pair<QString, QString>>& fields) {
    body_ = EncodeForm(fields);
    contentType_ = "application/x-www-form-urlencoded";
}

// Returns true once the request is sent, not when it succeeds; nothing waits for the reply.
bool HTTPSocket::Post(const QUrl& url) const {
    if (!url.isValid() || url.isEmpty()) return false;
    QNetworkRequest request(url);
    if (!contentType_.isEmpty()) request.setHeader(QNetworkRequest::ContentTypeHeader, contentType_);
    QNetworkReply* reply = Manager().post(request, body_);
    ++postsInFlight;
    // The reply deletes itself when finished, and its destroyed signal then lowers the count.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    QObject::connect(reply, &QObject::destroyed, [] { --postsInFlight; });
    return true;
}

int HTTPSocket::PostsInFlight() { return postsInFlight; }

std::optional<QByteArray> HTTPSocket::Get(const QUrl& url, int timeoutMs, qint64 maxBytes) const {
    if (!url.isValid() || url.isEmpty()) return std::nullopt;
    QNetworkRequest request(url);
    // A manager of its own, ended with the request: an abandoned connection goes with it instead
    // of lingering in the shared manager's network thread until the program ends.
    QNetworkAccessManager manager;
    // The reply is guarded because it is deleted along with the local manager or may be destroyed
    // during the wait.
    QPointer<QNetworkReply> reply = manager.get(request);
    Waiter waiter;
    bool tooLong = false;
    QObject::connect(reply, &QNetworkReply::finished, waiter.Context(), [&waiter] { waiter.Wake(); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, waiter.Context(), [&](qint64 received, qint64 total) {
        // total is -1 while the size is unknown, so then only the bytes received count; going past
        // maxBytes aborts the reply and marks it too long.
        if (received > maxBytes || total > maxBytes) {
            tooLong = true;
            reply->abort();
        }
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    // At the deadline the reply is aborted, which finishes it and wakes the waiter.
    QObject::connect(&deadline, &QTimer::timeout, waiter.Context(), [&] { if (reply) reply->abort(); });
    deadline.start(timeoutMs);
    // A reply already finished needs no wait.
    if (!reply->isFinished()) waiter.Wait();
    deadline.stop();
    if (!reply) return std::nullopt;
    // Done with the reply: deleting it now releases its connection at once.
    const std::unique_ptr<QNetworkReply> owned(reply.data());
    // A missing status attribute reads as 0 and falls outside 200 to 299, so it fails.
    const int status = owned->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (tooLong || owned->error() != QNetworkReply::NoError || status < 200 || status > 299) return std::nullopt;
    QByteArray body = owned->readAll();
    // The size is checked again on the body actually read.
    if (body.size() > maxBytes) return std::nullopt;
    return body;
}
