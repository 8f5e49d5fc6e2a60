// The update check against a real HTTP server on 127.0.0.1: timing by the marker, the request,
// the messages and the product page.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include "framework/application.h"
#include "runtime/runtime_exception.h"
#include "shell/update_check.h"
#include "shell/update_marker.h"
#include "tests/qt_support/local_http_server.h"
#include "tests/qt_support/qt_test_support.h"
#include "tests/shell/shell_test_env.h"

namespace fs = std::filesystem;

namespace {

// The marker is never written after it is created, so in tests its modification time (which
// can be set) stands for its birth time (which cannot).
std::int64_t ModificationTime(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) throw NilObjectException("no marker");
    return info.st_mtim.tv_sec;
}

void SetModificationTime(const fs::path& path, std::int64_t seconds) {
    const timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::string OwnVersion() {
    return SharedValidate::OwnVersionText(Application::MajorVersion(), Application::MinorVersion(),
                                          Application::BugVersion());
}

class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        UpdateMarker::NowOverride = [this] { return now; };
        UpdateMarker::CreationDateOverride = ModificationTime;
        server.answer = [this](const test::ReceivedRequest&) { return answer; };
    }
    void TearDown() override {
        UpdateMarker::NowOverride = nullptr;
        UpdateMarker::CreationDateOverride = nullptr;
        SharedValidate::RequestTimeoutMs = SharedValidate::kRequestTimeoutMs;
    }

    fs::path Marker() const { return home.Support() / "KR2xUpdateCheck"; }
    // A marker dated `age` seconds before now.
    void MakeMarker(std::int64_t age) {
        fs::create_directories(home.Support());
        test::WriteFileBytes(Marker(), "UpdateCheck");
        SetModificationTime(Marker(), now - age);
    }
    void Answer(const std::string& name, const std::string& version) {
        answer = test::LocalHttpServer::Response(
            QByteArray::fromStdString(R"({"name": ")" + name + R"(", "version": ")" + version + R"("})"));
    }

    test::TempHome home;
    test::LocalHttpServer server;
    test::ScopedEnv serverEnv{"KORVANE_SERVER", server.BaseUrl().toStdString()};
    // Far from the real clock, so that a renewed marker's date differs from any date set here.
    std::int64_t now = 1'900'000'000;
    QByteArray answer;
    test::DialogAnswerer dialogs{[](QDialog& dialog) { test::ClickButton(dialog, "action"); }};
    test::OpenRecorder pages;
};

TEST_F(UpdateCheckTest, FirstStartCreatesFoldersAndMarkerAndChecksNothing) {
    UpdateMarker::NowOverride = nullptr;
    UpdateMarker::CreationDateOverride = nullptr;  // the real clock and birth time
    Answer("Korvane", "9.9.9");
    SharedValidate::UpdateCheck(true);
    EXPECT_TRUE(fs::is_directory(home.Support()));
    EXPECT_EQ(test::ReadFileBytes(Marker()), "UpdateCheck");
    EXPECT_TRUE(server.requests.empty());
    EXPECT_TRUE(dialogs.seen.empty());
}

TEST_F(UpdateCheckTest, AutomaticCheckIsDueADayEitherWay) {
    struct Case { std::int64_t age; bool due; };
    const Case cases[] = {{86340, false}, {86399, false}, {86400, true}, {90 * 86400, true},
                          {-86399, false}, {-86400, true}, {-3 * 86400, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        server.requests.clear();
        MakeMarker(c.age);
        Answer("Korvane", OwnVersion());
        SharedValidate::UpdateCheck(true);
        EXPECT_EQ(server.requests.size(), c.due ? 1u : 0u);
        // A due check renews the marker (a new file, dated by the real clock); otherwise it stays.
        EXPECT_EQ(ModificationTime(Marker()) != now - c.age, c.due);
        EXPECT_EQ(test::ReadFileBytes(Marker()), "UpdateCheck");
        EXPECT_TRUE(dialogs.seen.empty());  // same version, automatically: silence
    }
    ASSERT_FALSE(server.requests.empty());
    EXPECT_EQ(server.requests[0].method, "GET");
    EXPECT_EQ(server.requests[0].path, "/korvane/version.json");
}

TEST_F(UpdateCheckTest, CheckOnRequestAlwaysRunsAndSaysUpToDate) {
    MakeMarker(0);
    Answer("Korvane", OwnVersion());
    SharedValidate::UpdateCheck(false);
    EXPECT_EQ(server.requests.size(), 1u);
    EXPECT_NE(ModificationTime(Marker()), now);  // renewed: the next automatic check is a day away
    ASSERT_EQ(dialogs.seen.size(), 1u);
    EXPECT_EQ(dialogs.seen[0].text, "Your version of Korvane is up to date.\nPlease check again later.");
    EXPECT_TRUE(pages.opened.empty());
}

TEST_F(UpdateCheckTest, DifferentVersionAnnouncesItAndOpensTheProductPage) {
    const std::string own = OwnVersion();
    // Newer, older, and the same numbers written differently ("1.0.00" against "1.0.0").
    for (const std::string& latest : {std::string("99.0.0"), std::string("0.0.1"), own + "0"}) {
        for (const bool automatic : {true, false}) {
            SCOPED_TRACE(latest + (automatic ? " automatic" : " on request"));
            dialogs.seen.clear();
            pages.opened.clear();
            MakeMarker(2 * 86400);
            Answer("Korvane Deluxe", latest);
            SharedValidate::UpdateCheck(automatic);
            ASSERT_EQ(dialogs.seen.size(), 1u);
            EXPECT_EQ(dialogs.seen[0].text, "A new version of Korvane Deluxe is available!");
            ASSERT_EQ(pages.opened.size(), 1u);
            EXPECT_EQ(pages.opened[0].toString(), server.BaseUrl() + "/korvane.php");
        }
    }
}

TEST_F(UpdateCheckTest, UnusableAnswersEndSilently) {
    SharedValidate::RequestTimeoutMs = 300;
    const QByteArray unanswered;  // the server keeps the connection open and never answers
    const QByteArray cases[] = {
        test::LocalHttpServer::Response(R"({"name": "Korvane", "version": "99.0.0"})", 404),
        test::LocalHttpServer::Response(R"({"name": "Korvane", "version": "99.0.0"})", 500),
        test::LocalHttpServer::Response(""),
        test::LocalHttpServer::Response("not json"),
        test::LocalHttpServer::Response(R"({"name": "", "version": "99.0.0"})"),
        test::LocalHttpServer::Response(R"({"name": "Korvane", "version": ""})"),
        test::LocalHttpServer::Response(R"({"name": "Korvane"})"),
        test::LocalHttpServer::Response(QByteArray(100 * 1024, ' ') + R"({"name": "Korvane", "version": "99.0.0"})"),
        "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n{\"name\"",  // cut short
        unanswered,
    };
    for (const QByteArray& response : cases) {
        SCOPED_TRACE(response.left(60).toStdString());
        server.requests.clear();
        answer = response;
        MakeMarker(0);
        SharedValidate::UpdateCheck(false);
        EXPECT_EQ(server.requests.size(), 1u);
        EXPECT_NE(ModificationTime(Marker()), now);  // the marker was renewed all the same
        EXPECT_TRUE(dialogs.seen.empty());
        EXPECT_TRUE(pages.opened.empty());
    }
}

TEST_F(UpdateCheckTest, NoServerOrNoListenerEndsSilently) {
    for (const std::string& base : {std::string(""), std::string("http://127.0.0.1:1")}) {
        SCOPED_TRACE(base);
        test::ScopedEnv noServer("KORVANE_SERVER", base);
        MakeMarker(0);
        SharedValidate::UpdateCheck(false);
        EXPECT_NE(ModificationTime(Marker()), now);
        EXPECT_TRUE(dialogs.seen.empty());
        EXPECT_TRUE(pages.opened.empty());
    }
    EXPECT_TRUE(server.requests.empty());
}

// A regular file stands where a folder must be: the marker cannot be made and the check raises.
TEST_F(UpdateCheckTest, FolderThatCannotBeCreatedRaises) {
    for (const char* blocked : {"data", "data/Quorvex"}) {
        SCOPED_TRACE(blocked);
        fs::remove_all(home.DataHome());
        if (std::string(blocked) != "data") fs::create_directories(home.DataHome());
        test::WriteFileBytes(home.dir.Path() / blocked, "not a folder");
        EXPECT_THROW(SharedValidate::UpdateCheck(true), NilObjectException);
        EXPECT_THROW(SharedValidate::UpdateCheck(false), NilObjectException);
    }
    EXPECT_TRUE(server.requests.empty());
}

}  // namespace
