// A minimal HTTP server on 127.0.0.1 for tests: records each request and answers 200.
#pragma once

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

private:
    void Accept();
    QTcpServer server_;
};

}  // namespace test
