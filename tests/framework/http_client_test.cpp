// The server setting and the form encoding; a POST reaches a real server on 127.0.0.1.
#include <gtest/gtest.h>

#include <cstdlib>

#include "framework/http_client.h"
#include "tests/qt_support/local_http_server.h"
#include "tests/qt_support/qt_test_support.h"

namespace {

// A space becomes "+", reserved characters become uppercase percent escapes, and pairs are joined
// as key=value with "&". Each non-ASCII byte is escaped on its own, and an empty form gives an
// empty string.
TEST(HttpClientTest, FormEncoding) {
    EXPECT_EQ(EncodeForm({{"app", "korvane"}, {"stack", "A b&c=d\r\n+%"}}), "app=korvane&stack=A+b%26c%3Dd%0D%0A%2B%25");
    EXPECT_EQ(EncodeForm({{"x", "\xc3\xa9"}}), "x=%C3%A9");
    EXPECT_EQ(EncodeForm({}), "");
}

// An empty setting gives no URL. The base's trailing slash and the page's leading slash join into
// a single slash. The variable is unset afterwards so later tests see no server.
TEST(HttpClientTest, NoServerSetMeansNoPage) {
    qputenv("KORVANE_SERVER", "");
    EXPECT_EQ(ServerSetting::PageUrl("/clientcrashlog.php"), std::nullopt);
    qputenv("KORVANE_SERVER", "http://127.0.0.1:8/");
    ASSERT_TRUE(ServerSetting::PageUrl("/clientcrashlog.php").has_value());
    EXPECT_EQ(ServerSetting::PageUrl("/clientcrashlog.php")->toString(), "http://127.0.0.1:8/clientcrashlog.php");
    qunsetenv("KORVANE_SERVER");
}

TEST(HttpClientTest, PostReachesTheServer) {
    test::LocalHttpServer server;
    HTTPSocket socket;
    socket.SetFormData({{"a", "1 2"}});
    EXPECT_EQ(socket.ContentType(), "application/x-www-form-urlencoded");
    ASSERT_TRUE(socket.Post(QUrl(server.BaseUrl() + "/page.php")));
    // The server receives the request asynchronously, so the test waits for it to be recorded.
    ASSERT_TRUE(test::WaitUntil([&] { return server.requests.size() == 1; }));
    EXPECT_EQ(server.requests[0].method, "POST");
    EXPECT_EQ(server.requests[0].path, "/page.php");
    EXPECT_EQ(server.requests[0].body, "a=1+2");
    EXPECT_EQ(server.requests[0].headers["content-type"], "application/x-www-form-urlencoded");
}

}  // namespace

namespace {

// A 2xx answer returns its body, and a 204 gives an empty but present body. A 404, a body over the
// limit, or no answer each give nullopt.
TEST(HttpClientTest, GetReturnsTheBodyOfA2xxAnswerInTime) {
    test::LocalHttpServer server;
    struct Case { QByteArray response; std::optional<QByteArray> body; };
    const Case cases[] = {
        {test::LocalHttpServer::Response("hello"), QByteArray("hello")},
        {test::LocalHttpServer::Response("", 204), QByteArray()},
        {test::LocalHttpServer::Response("missing", 404), std::nullopt},
        {test::LocalHttpServer::Response(QByteArray(2000, 'x')), std::nullopt},  // over the limit
        {QByteArray(), std::nullopt},                                           // no answer in time
    };
    for (const Case& c : cases) {
        // answer captures c by reference and is reassigned before each Get, so each request gets
        // its own case's response.
        server.answer = [&](const test::ReceivedRequest&) { return c.response; };
        EXPECT_EQ(HTTPSocket().Get(QUrl(server.BaseUrl() + "/v.json"), 300, 1000), c.body) << c.response.left(20).data();
    }
    // Every case reached the server, including the one that got no answer.
    ASSERT_EQ(server.requests.size(), std::size(cases));
    EXPECT_EQ(server.requests[0].method, "GET");
    EXPECT_EQ(server.requests[0].path, "/v.json");
}

}  // namespace
