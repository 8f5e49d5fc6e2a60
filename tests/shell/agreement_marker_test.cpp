// The agreement marker: lookup and writing.
#include <gtest/gtest.h>

#include "runtime/runtime_exception.h"
#include "shell/agreement_marker.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

TEST(AgreementMarker, WriteCreatesTheLine) {
    test::TempDir dir;
    const FolderItem folder(dir.Path());
    // A new temporary folder holds no marker yet.
    EXPECT_FALSE(AgreementMarker::Exists(&folder));
    AgreementMarker::Write(&folder);
    EXPECT_TRUE(AgreementMarker::Exists(&folder));
    // The marker is a file named KR2xAgreed holding exactly "Agreed\n".
    EXPECT_EQ(test::ReadFileBytes(dir / "KR2xAgreed"), "Agreed\n");
}

TEST(AgreementMarker, WriteReplacesAnExistingMarker) {
    test::TempDir dir;
    // The old content is longer than "Agreed\n", so any leftover tail would show unless the file
    // is truncated.
    test::WriteFileBytes(dir / "KR2xAgreed", "an older and much longer content\n");
    const FolderItem folder(dir.Path());
    AgreementMarker::Write(&folder);
    EXPECT_EQ(test::ReadFileBytes(dir / "KR2xAgreed"), "Agreed\n");
}

TEST(AgreementMarker, FailuresRaiseNilObject) {
    test::TempDir dir;
    // A null folder throws instead of reporting the marker as absent.
    EXPECT_THROW(AgreementMarker::Exists(nullptr), NilObjectException);
    EXPECT_THROW(AgreementMarker::Write(nullptr), NilObjectException);
    // The folder is a regular file (the application-support folder could not be created).
    test::WriteFileBytes(dir / "Quorvex", "x");
    const FolderItem blocked(dir / "Quorvex");
    // On a folder that is really a file, Exists answers false while Write throws.
    EXPECT_FALSE(AgreementMarker::Exists(&blocked));
    EXPECT_THROW(AgreementMarker::Write(&blocked), NilObjectException);
    // A non-empty folder stands where the marker must be.
    fs::create_directories(dir / "support" / "KR2xAgreed" / "inside");
    const FolderItem support(dir / "support");
    // A non-empty folder at the marker's path cannot be replaced by the file.
    EXPECT_THROW(AgreementMarker::Write(&support), NilObjectException);
}
