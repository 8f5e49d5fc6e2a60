// HTTP client.
#include "framework/http_client.h"

#include <cstdlib>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "framework/build_settings.h"

namespace {
QNetworkAccessManager& Manager() {
    static QNetworkAccessManager* manager = [] {
        auto* m = new QNetworkAccessManager(QCoreApplication::instance());
        return m;
    }();
    return *manager;
}
}  // namespace

namespace ServerSetting {
QString BaseUrl() {
    if (const char* value = std::getenv("KORVANE_SERVER"); value != nullptr) return QString::fromUtf8(value).trimmed();
    return QString::fromUtf8(KORVANE_DEFAULT_SERVER).trimmed();
}

std::optional<QUrl> PageUrl(const QString& path) {
    QString base = BaseUrl();
    if (base.isEmpty()) return std::nullopt;
    while (base.endsWith('/')) base.chop(1);
    QUrl url(base + path);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    return url;
}
}  // namespace ServerSetting

QByteArray EncodeForm(const std::vector<std::pair<QString, QString>>& fields) {
    auto encode = [](const QString& text) {
        QByteArray encoded = text.toUtf8().toPercentEncoding(" ");
        encoded.replace(' ', '+');
        return encoded;
    };
    QByteArray body;
    for (const auto& [name, value] : fields) {
        if (!body.isEmpty()) body += '&';
        body += encode(name) + '=' + encode(value);
    }
    return body;
}

void HTTPSocket::SetFormData(const std::vector<std::pair<QString, QString>>& fields) {
    body_ = EncodeForm(fields);
    contentType_ = "application/x-www-form-urlencoded";
}

bool HTTPSocket::Post(const QUrl& url) const {
    if (!url.isValid() || url.isEmpty()) return false;
    QNetworkRequest request(url);
    if (!contentType_.isEmpty()) request.setHeader(QNetworkRequest::ContentTypeHeader, contentType_);
    QNetworkReply* reply = Manager().post(request, body_);
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    return true;
}
