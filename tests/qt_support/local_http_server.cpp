// LocalHttpServer.
#include "tests/qt_support/local_http_server.h"

#include <QHostAddress>
#include <QTcpSocket>

#include "framework/http_client.h"
#include "tests/qt_support/qt_test_support.h"

namespace test {

// Port 0 lets the system pick a free port, which BaseUrl reads back through serverPort.
LocalHttpServer::LocalHttpServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] { Accept(); });
}

// A post still under way when the test ends would be abandoned at exit (and reported as a leak).
LocalHttpServer::~LocalHttpServer() {
    // Waits up to 5 s, running events meanwhile so posts can finish; the server closes after the
    // timeout either way.
    WaitUntil([] { return HTTPSocket::PostsInFlight() == 0; }, 5000);
    server_.close();
}

// Each response closes the connection; Content-Length is the body's size, and the reason phrase is
// always "Status".
QByteArray LocalHttpServer::Response(const QByteArray& body, int status) {
    return "HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

QString LocalHttpServer::BaseUrl() const { return QString("http://127.0.0.1:%1").arg(server_.serverPort()); }

void LocalHttpServer::Accept() {
    // All pending connections are taken, since one newConnection signal may stand for several.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // Each connection has its own buffer, shared by the lambda so bytes build up across
        // readyRead calls.
        auto buffer = std::make_shared<QByteArray>();
        // The socket deletes itself once the peer or disconnectFromHost closes it.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
            // Waits for more data until the blank line that ends the headers has arrived.
            if (headerEnd < 0) return;
            ReceivedRequest request;
            const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.path = first.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                // Names are lower-cased so the "content-length" lookup matches any spelling; a
                // repeated header keeps its last value.
                if (colon > 0) request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
            }
            const qsizetype length = request.headers.count("content-length") ? request.headers["content-length"].toLongLong() : 0;
            // The headers are parsed again on each readyRead until the whole body has arrived.
            if (buffer->size() - (headerEnd + 4) < length) return;
            request.body = buffer->mid(headerEnd + 4, length);
            requests.push_back(request);
            // Bytes received beyond this body are dropped with the buffer, so the next request on
            // the socket starts empty.
            buffer->clear();
            const QByteArray response = answer ? answer(request) : Response({});
            // An empty answer writes nothing and leaves the client waiting on an open connection.
            if (response.isEmpty()) return;
            socket->write(response);
            socket->disconnectFromHost();
        });
    }
}

}  // namespace test
