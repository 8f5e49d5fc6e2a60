// A minimal HTTP server on 127.0.0.1 for tests: records each request and answers 200, or what
// the test's answer function says.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QTcpServer>

namespace test {

struct ReceivedRequest {
    QByteArray method;
    QByteArray path;
    std::map<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
};

class LocalHttpServer {
public:
    LocalHttpServer();  // listens on 127.0.0.1 at a free port
    ~LocalHttpServer();
    QString BaseUrl() const;  // "http://127.0.0.1:<port>"
    std::vector<ReceivedRequest> requests;
    // The whole response (status line, headers, body) to a request; an empty result leaves the
    // request unanswered with the connection open. Empty: 200 with no body.
    std::function<QByteArray(const ReceivedRequest&)> answer;
    // A 200 (or other status) response with a body.
    static QByteArray Response(const QByteArray& body, int status = 200);

private:
    void Accept();
    QTcpServer server_;
};

}  // namespace test
