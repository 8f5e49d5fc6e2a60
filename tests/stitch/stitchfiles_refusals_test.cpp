// stitchfiles refuses to run without sources and to write over one of its sources.
#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Holds the tool's exit status and all it wrote to standard error; exitCode starts at -1 so a Ran
// that was never filled matches no real status.
struct Ran {
    int exitCode = -1;
    std::string errors;
};

Ran StitchFiles(const test::TempDir& dir, const std::vector<fs::path>& arguments) {
    std::string command = KORVANE_STITCHFILES;
    for (const fs::path& argument : arguments) command += " " + test::ShellQuote(argument.string());
    // Standard output is thrown away and standard error goes to errors.txt in the test directory;
    // each argument is shell-quoted so that paths with spaces arrive as one argument.
    const int exitCode = test::Run(command + " >/dev/null 2>" + test::ShellQuote((dir / "errors.txt").string()));
    Ran ran{exitCode, test::ReadFileBytes(dir / "errors.txt")};
    // The errors file is removed before returning, so the later directory checks see only what the
    // tool itself made.
    fs::remove(dir / "errors.txt");
    return ran;
}

TEST(StitchFiles, WithoutSourcesPrintsItsUsageAndMakesNothing) {
    const test::TempDir dir;
    // Two runs: one with no arguments at all, and one with only an output path; neither has a
    // source.
    for (const std::vector<fs::path>& arguments : {std::vector<fs::path>{}, std::vector<fs::path>{dir / "out.mp3"}}) {
        const Ran ran = StitchFiles(dir, arguments);
        EXPECT_EQ(ran.exitCode, 2);
        EXPECT_EQ(ran.errors, "usage: stitchfiles OUT SRC...\n");
        EXPECT_TRUE(fs::is_empty(dir.Path()));
    }
}

TEST(StitchFiles, AnOutputThatIsOneOfTheSourcesIsRefused) {
    const test::TempDir dir;
    const std::string a = "\xFF\xFB\x90\x64 first", b = "\xFF\xFB\x90\x64 second";
    test::WriteFileBytes(dir / "a.mp3", a);
    test::WriteFileBytes(dir / "b.mp3", b);
    // a.mp3 is given both as the output and as the first source.
    const Ran ran = StitchFiles(dir, {dir / "a.mp3", dir / "a.mp3", dir / "b.mp3"});
    EXPECT_NE(ran.exitCode, 0);
    EXPECT_NE(ran.errors.find("the output " + (dir / "a.mp3").string() + " is one of the sources"), std::string::npos)
        << ran.errors;
    EXPECT_EQ(test::ReadFileBytes(dir / "a.mp3"), a);
    EXPECT_EQ(test::ReadFileBytes(dir / "b.mp3"), b);
    // Only the two sources remain, so the refused run left no output or partial file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);
}

}  // namespace
