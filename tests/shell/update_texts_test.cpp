// The update check's version text, messages and the parsing of the service's answer.
#include <gtest/gtest.h>

#include "shell/update_texts.h"

using SharedValidate::ParseUpdateAnswer;

// Major, minor and bug numbers are joined with dots and no padding, so (1, 10, 0) gives "1.10.0".
TEST(UpdateTexts, OwnVersionHasThreeNumbers) {
    EXPECT_EQ(SharedValidate::OwnVersionText(2, 0, 1), "2.0.1");
    EXPECT_EQ(SharedValidate::OwnVersionText(1, 10, 0), "1.10.0");
}

// Both messages put in the product name they are given; the up-to-date message spans two lines.
TEST(UpdateTexts, Messages) {
    EXPECT_EQ(SharedValidate::UpToDateMessage("Korvane"),
              "Your version of Korvane is up to date.\nPlease check again later.");
    EXPECT_EQ(SharedValidate::NewVersionMessage("Korvane"), "A new version of Korvane is available!");
}

// Each case holds the body as received and the name and version expected. Any broken rule gives
// two empty texts, never a partial result.
TEST(UpdateTexts, AnswerParsing) {
    struct Case { const char* body; const char* name; const char* version; };
    const Case cases[] = {
        {R"({"name": "Korvane", "version": "2.0.1"})", "Korvane", "2.0.1"},
        {" \n{\"version\":\"1.0.0\",\"name\":\"Korvane Pro\",\"notes\":[1,2]}\n", "Korvane Pro", "1.0.0"},
        {R"({"name": "K\u00f8rvane", "version": "2.0.01"})", "K\xC3\xB8rvane", "2.0.01"},
        {R"({"name": "Korvane", "version": "10.20.300"})", "Korvane", "10.20.300"},
        // Malformed answers: two empty texts.
        {"", "", ""},
        {"<html>404</html>", "", ""},
        {R"({"name": "Korvane", "version": "2.0.1")", "", ""},
        {R"(["Korvane", "2.0.1"])", "", ""},
        {R"({"name": "Korvane"})", "", ""},
        {R"({"version": "2.0.1"})", "", ""},
        {R"({"name": 5, "version": "2.0.1"})", "", ""},
        {R"({"name": "Korvane", "version": 2.01})", "", ""},
        {R"({"name": "", "version": "2.0.1"})", "", ""},
        {R"({"name": "Korvane", "version": ""})", "", ""},
        {R"({"name": "Korvane", "version": "2.0"})", "", ""},
        {R"({"name": "Korvane", "version": "2.0.1.3"})", "", ""},
        {R"({"name": "Korvane", "version": "2..1"})", "", ""},
        {R"({"name": "Korvane", "version": "2.0.1 "})", "", ""},
        {R"({"name": "Korvane", "version": "v2.0.1"})", "", ""},
        {R"({"name": "Korvane", "version": "2.0."})", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const auto info = ParseUpdateAnswer(c.body);
        EXPECT_EQ(info.name, c.name);
        EXPECT_EQ(info.version, c.version);
    }
}

TEST(UpdateTexts, BinaryGarbageGivesEmptyTexts) {
    // The length 9 is given so the embedded NUL bytes stay in the string; built from the literal
    // alone, it would end at the first NUL.
    const std::string garbage("\x00\xFF{\"name\x00", 9);
    const auto info = ParseUpdateAnswer(garbage);
    EXPECT_TRUE(info.name.empty());
    EXPECT_TRUE(info.version.empty());
}
