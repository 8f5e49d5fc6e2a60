// HTTP over QNetworkAccessManager, addressed relative to the maker's web server setting.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace ServerSetting {
// KORVANE_SERVER from the environment when set, else the build's default; empty: no server.
QString BaseUrl();
// The page on the server, or nothing when no server is set.
std::optional<QUrl> PageUrl(const QString& path);
}  // namespace ServerSetting

// application/x-www-form-urlencoded: names and values percent-encoded (blank as "+"), pairs
// joined with "&".
QByteArray EncodeForm(const std::vector<std::pair<QString, QString>>& fields);

class HTTPSocket {
public:
    void SetFormData(const std::vector<std::pair<QString, QString>>& fields);
    const QByteArray& Body() const { return body_; }
    const QByteArray& ContentType() const { return contentType_; }
    // Starts a POST and returns at once; the request lives until it finishes, and its answer
    // and any failure are ignored. False when nothing was sent (no URL).
    bool Post(const QUrl& url) const;
    // Posts started and not yet finished and released.
    static int PostsInFlight();
    // Sends a GET and waits at most timeoutMs for the whole answer (the main loop goes on
    // meanwhile, as for a modal dialog). The body, or nothing when there is no answer in time,
    // a network error, a status other than 2xx, or a body longer than maxBytes.
    std::optional<QByteArray> Get(const QUrl& url, int timeoutMs, qint64 maxBytes) const;

private:
    QByteArray body_;
    QByteArray contentType_;
};
