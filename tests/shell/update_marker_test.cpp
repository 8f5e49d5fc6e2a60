// The update-check marker: its content, renewal, dating and the one-day rule.
#include <gtest/gtest.h>

#include <chrono>

#include "runtime/runtime_exception.h"
#include "shell/update_marker.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

TEST(UpdateMarker, CheckDueTable) {
    const std::int64_t t = 1'700'000'000;
    struct Case { bool automatic; std::int64_t now; bool due; };
    const Case cases[] = {
        {true, t, false},                 // just created: first start
        {true, t + 86340, false},         // 23 h 59 min later
        {true, t + 86399, false},
        {true, t + 86400, true},          // exactly one day
        {true, t + 90 * 86400, true},
        {true, t - 86399, false},         // marker less than a day in the future
        {true, t - 86400, true},          // a day in the future
        {false, t, true},                 // on request always
        {false, t + 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now - t);
        EXPECT_EQ(UpdateMarker::CheckDue(c.automatic, c.now, t), c.due);
    }
}

TEST(UpdateMarker, CreateWritesTheContentWithoutLineEnd) {
    test::TempDir dir;
    const FolderItem marker(dir / UpdateMarker::kName);
    UpdateMarker::Create(marker);
    EXPECT_EQ(test::ReadFileBytes(marker.Path()), "UpdateCheck");
}

TEST(UpdateMarker, RenewReplacesTheFile) {
    test::TempDir dir;
    const FolderItem marker(dir / UpdateMarker::kName);
    test::WriteFileBytes(marker.Path(), "something else, longer than the content");
    UpdateMarker::Renew(marker);
    EXPECT_EQ(test::ReadFileBytes(marker.Path()), "UpdateCheck");
    // Renewing a missing marker creates it.
    fs::remove(marker.Path());
    UpdateMarker::Renew(marker);
    EXPECT_EQ(test::ReadFileBytes(marker.Path()), "UpdateCheck");
}

TEST(UpdateMarker, FailuresRaise) {
    test::TempDir dir;
    // The folder is a regular file: the marker cannot be created.
    test::WriteFileBytes(dir / "file", "x");
    EXPECT_THROW(UpdateMarker::Create(FolderItem(dir / "file" / UpdateMarker::kName)), NilObjectException);
    EXPECT_THROW(UpdateMarker::Renew(FolderItem(dir / "file" / UpdateMarker::kName)), NilObjectException);
    // A non-empty folder stands where the marker must be: it cannot be deleted.
    fs::create_directories(dir / UpdateMarker::kName / "inside");
    EXPECT_THROW(UpdateMarker::Renew(FolderItem(dir / UpdateMarker::kName)), NilObjectException);
    EXPECT_THROW(UpdateMarker::CreationDate(dir / "missing"), NilObjectException);
}

TEST(UpdateMarker, CreationDateOfAFreshFileIsNow) {
    test::TempDir dir;
    const auto seconds = [] {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    };
    const std::int64_t before = seconds();
    UpdateMarker::Create(FolderItem(dir / UpdateMarker::kName));
    const std::int64_t after = seconds();
    const std::int64_t created = UpdateMarker::CreationDate(dir / UpdateMarker::kName);
    EXPECT_GE(created, before - 1);
    EXPECT_LE(created, after + 1);
}

TEST(UpdateMarker, SeamsReplaceClockAndFileDate) {
    UpdateMarker::NowOverride = [] { return std::int64_t{42}; };
    UpdateMarker::CreationDateOverride = [](const fs::path&) { return std::int64_t{7}; };
    EXPECT_EQ(UpdateMarker::Now(), 42);
    EXPECT_EQ(UpdateMarker::CreationDate("/nonexistent"), 7);
    UpdateMarker::NowOverride = nullptr;
    UpdateMarker::CreationDateOverride = nullptr;
    EXPECT_GT(UpdateMarker::Now(), 1'600'000'000);
}
