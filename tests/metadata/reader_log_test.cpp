// Diagnostic log lines of the MPEG-4, AIFF and ASF readers, written only while dump is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "metadata/audio_metadata.h"
#include "tests/metadata/read_helpers.h"
#include "tests/support/test_support.h"

namespace {

using test::Atom;
using test::AsfObject;
using test::BigEndian;
using test::LittleEndian;
using test::Wide;



// Reads the file with dump set and returns the log's lines; the Desktop is a temporary folder.
std::vector<std::string> LoggedLines(const std::string& name, const std::string& bytes, bool dump = true) {
    // The log is read back from this folder under the name AudioMetaData.log, so XDG_DESKTOP_DIR
    // points at it only for the duration of the read.
    test::TempDir desktop;
    // The old value is copied before setenv overwrites it; a variable that was not set is
    // remembered as null and is unset again afterwards.
    const char* saved = std::getenv("XDG_DESKTOP_DIR");
    const std::string savedValue = saved ? saved : "";
    setenv("XDG_DESKTOP_DIR", desktop.Path().c_str(), 1);
    test::WriteFileBytes(desktop / name, bytes);
    const FolderItem file(desktop / name);
    AudioMetaData tag(nullptr, false);
    // The variable still names the temporary folder during Read, and that is where the log is then
    // looked for.
    tag.Read(&file, dump);
    if (saved) {
        setenv("XDG_DESKTOP_DIR", savedValue.c_str(), 1);
    } else {
        unsetenv("XDG_DESKTOP_DIR");
    }
    std::vector<std::string> lines;
    // A missing log gives an empty list, which is how the dump=false case is checked.
    if (!std::filesystem::exists(desktop / "AudioMetaData.log")) return lines;
    std::istringstream log(test::ReadFileBytes(desktop / "AudioMetaData.log"));
    // getline drops the newlines, so each entry is a line's bare text for the exact match in
    // Contains.
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
}

// Matches a whole line exactly; a line that only contains the text does not count.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(ReaderLog, MPEG4ItemLine) {
    // The data atom holds a 4-byte 1 and a 4-byte 0 ahead of the ten-byte value "Ten Letter".
    const std::string data = Atom("data", BigEndian(1, 4) + BigEndian(0, 4) + "Ten Letter");
    const std::string m4a = Atom("ftyp", "M4A ") + Atom("moov", Atom("udta", Atom("\xA9nam", data)));
    const auto lines = LoggedLines("a.m4a", m4a);
    // The atom name's A9 byte appears in the log as the UTF-8 pair C2 A9, and the (10) is the byte
    // length of "Ten Letter".
    EXPECT_TRUE(Contains(lines, "\"\xC2\xA9nam\" (1) = \"Ten Letter\" (10)")) << ::testing::PrintToString(lines);
    // The same file read with dump false leaves no log file at all.
    EXPECT_TRUE(LoggedLines("a.m4a", m4a, false).empty());
}

TEST(ReaderLog, AIFFChunkAndCommentLines) {
    // A count of 1, then one record: 4-byte time stamp 0, 2-byte marker 0, 2-byte length 5,
    // "hello" and a pad byte, 16 bytes in all.
    const std::string comt = BigEndian(1, 2) + BigEndian(0, 4) + BigEndian(0, 2) + BigEndian(5, 2) + "hello" + '\0';
    // The declared size is 15 and leaves out the trailing pad byte, which the walk passes over
    // because it is zero.
    const std::string chunks = "COMT" + BigEndian(comt.size() - 1, 4) + comt;
    const auto lines = LoggedLines("a.aiff", "FORM" + BigEndian(4 + chunks.size(), 4) + "AIFF" + chunks);
    // FORM, its size and "AIFF" take 12 bytes, so COMT's header sits at 12 and its data at 12 + 8
    // = 20; the length is the declared 15.
    EXPECT_TRUE(Contains(lines, "COMT @ 20, length:" + std::to_string(comt.size() - 1))) << ::testing::PrintToString(lines);
    EXPECT_TRUE(Contains(lines, "  1 Annotations/Comments"));
    EXPECT_TRUE(Contains(lines, "    \"hello\" (5)"));
    // The log ends with the picture count, here 0.
    EXPECT_EQ(lines.back(), "Picture Count: 0");
}

TEST(ReaderLog, ASFObjectAndAttributeLines) {
    const std::string content = AsfObject("75B22633-668E-11CF-A6D9-00AA0062CE6C", std::string(10, '\0'));
    const std::string name = Wide("WM/Year"), value = Wide("2004");
    // One attribute: count 1, name length and UTF-16 name, a 2-byte 0, value length and UTF-16
    // value; that 0 is the number in parentheses in the logged line.
    const std::string extended = AsfObject("D2D0A440-E307-11D2-97F0-00A0C95EA850",
                                           LittleEndian(1, 2) + LittleEndian(name.size(), 2) + name + LittleEndian(0, 2) +
                                               LittleEndian(value.size(), 2) + value);
    const std::string library = AsfObject("44231C94-9498-49D1-A141-1D134E457054", LittleEndian(0, 2));
    const std::string extension = AsfObject("5FBF03B5-A92E-11CF-8EE3-00C00C205365",
                                            std::string(16, '\0') + LittleEndian(6, 2) + LittleEndian(library.size(), 4) + library);
    const std::string objects = content + extended + extension;
    // The header's size adds its own 30 bytes (16 GUID, 8 size, 4 for the object count 3, and two
    // more bytes) to the three objects.
    const std::string header = test::AsfGuid("75B22630-668E-11CF-A6D9-00AA0062CE6C") + LittleEndian(30 + objects.size(), 8) +
                               LittleEndian(3, 4) + "\x01\x02" + objects;
    const auto lines = LoggedLines("a.wma", header);
    EXPECT_TRUE(Contains(lines, "ASF_Content_Description_Object found")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(Contains(lines, "ASF_Extended_Content_Description_Object found with 1 tags"));
    EXPECT_TRUE(Contains(lines, "\"WM/Year\" (0) = \"2004\""));
    EXPECT_TRUE(Contains(lines, "ASF_Header_Extension_Object Found"));
    // Objects nested in the extension object are logged with a ">  " prefix.
    EXPECT_TRUE(Contains(lines, ">  ASF_Metadata_Library_Object found with 0 tags"));
}

}  // namespace
