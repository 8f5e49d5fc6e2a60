// The About box's texts and the agreement text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "runtime/text.h"
#include "shell/about_texts.h"
#include "shell/agreement_text.h"

TEST(AboutTexts, VersionLabel) {
    // Major, minor and bug version joined by dots, then the non-release number in parentheses.
    EXPECT_EQ(AboutVersionText(1, 0, 0, 0), "Version 1.0.0 (0)");
    EXPECT_EQ(AboutVersionText(2, 0, 1, 3), "Version 2.0.1 (3)");
}

TEST(AboutTexts, CopyrightNoticeHasThreeLines) {
    const std::string notice = CopyrightNotice();
    // Two newlines mean three lines.
    EXPECT_EQ(std::count(notice.begin(), notice.end(), '\n'), 2);
    EXPECT_NE(notice.find("Quorvex"), std::string::npos);
}

TEST(AgreementText, SizeAndSections) {
    const std::string text = AgreementText();
    // Newlines plus one gives the line count, which holds because the text has no trailing
    // newline.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n') + 1, 35);
    EXPECT_NE(text.back(), '\n');
    // Counts UTF-8 characters, not bytes, so the bounds hold whatever characters take more than
    // one byte.
    const std::size_t characters = UTF8CharCount(text);
    EXPECT_GT(characters, 2250u);
    EXPECT_LT(characters, 2450u);
    // "You May\n" carries its newline so the heading "You May Not" alone cannot match it.
    for (const char* heading : {"Grant of License", "You May\n", "You May Not", "Termination", "Warranty",
                                "Liability", "Ownership"})
        EXPECT_NE(text.find(heading), std::string::npos) << heading;
}
