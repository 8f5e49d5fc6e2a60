// Picture object and picture frame payloads.
#include <gtest/gtest.h>

#include <fstream>

#include "metadata/audio_metadata.h"
#include "metadata/audio_picture_object.h"
#include "runtime/runtime_exception.h"
#include "tests/metadata/metadata_test_access.h"
#include "tests/support/byte_builders.h"
#include "tests/support/test_support.h"

namespace {

using test::P;

using Access = AudioMetaDataTestAccess;

// Short byte strings used only as picture data: the tests compare them byte for byte after reading
// and writing, so their content matters only in that the two differ.
const std::string kJpeg = P("FF D8 FF E0 00 10 'JFIF' 00 01 FF D9");
const std::string kPng = P("89 'PNG' 0D 0A 1A 0A 00 00 00 0D 'IHDR'");

// One payload and the fields createPicture must produce from it; minor is passed as the third
// AudioMetaData constructor argument, and in these cases 2 selects the layout with a three-letter
// format code while 3 and 4 select a NUL-terminated MIME type.
struct PictureCase {
    int minor;  // tag version of the object
    std::string payload;
    int format;
    int type;
    const char* description;
    std::string data;
};

class CreatePictureTest : public testing::TestWithParam<PictureCase> {};

TEST_P(CreatePictureTest, ReadsPayload) {
    const PictureCase& c = GetParam();
    // Kinds 1, 4 and 5 must all parse a payload the same way, so each case is checked under all
    // three.
    for (int kind : {1, 4, 5}) {
        AudioMetaData m(kind, 2, c.minor);
        const auto picture = Access::createPicture(m, Text::Raw(c.payload));
        // The payload's hex is streamed into the failure message so a failing case can be told
        // apart from the others.
        EXPECT_EQ(picture->format, c.format) << test::HexOf(c.payload);
        EXPECT_EQ(picture->Type, c.type);
        EXPECT_EQ(picture->Description.ToUTF8(), c.description);
        EXPECT_EQ(test::HexOf(picture->RAWPictureData.Bytes()), test::HexOf(c.data));
    }
}

// Trace of the first case: 00 is the text encoding, 'image/jpeg' 00 is the MIME type (format 1),
// 03 the picture type, 'Front' 00 the description, and the rest is data. With encoding 01, FF FE
// makes 41 00 read as A and FE FF makes 00 41 read as A, each ending at 00 00; encoding 02 reads
// 00 41 with no mark; encoding 03 keeps C3 A9 as is. MIME matching ignores case, but 'image/jpg'
// gives 0; in the minor 2 layout 'JPG' and 'jpg' give 1, 'PNG' 2 and 'GIF' 0.
INSTANTIATE_TEST_SUITE_P(Payloads, CreatePictureTest, testing::Values(
    PictureCase{3, P("00 'image/jpeg' 00 03 'Front' 00") + kJpeg, 1, 3, "Front", kJpeg},
    PictureCase{4, P("01 'image/jpeg' 00 03 FF FE 41 00 00 00 'xy'"), 1, 3, "A", "xy"},
    PictureCase{4, P("01 'image/jpeg' 00 03 FE FF 00 41 00 00 'xy'"), 1, 3, "A", "xy"},
    PictureCase{4, P("01 'image/jpeg' 00 03 FF FE 00 00") + kJpeg, 1, 3, "", kJpeg},
    PictureCase{4, P("03 'image/jpeg' 00 03 C3 A9 00") + kJpeg, 1, 3, "\xC3\xA9", kJpeg},
    PictureCase{4, P("02 'image/png' 00 04 00 41 00 00") + kPng, 2, 4, "A", kPng},
    PictureCase{3, P("00 'IMAGE/PNG' 00 03 00") + kPng, 2, 3, "", kPng},
    PictureCase{3, P("00 'image/jpg' 00 03 00") + kJpeg, 0, 3, "", kJpeg},
    // Encoding 1 without its terminating unit: empty description, data from four bytes in.
    PictureCase{3, P("01 'image/png' 00 03 FF FE 41 00 42"), 2, 3, "", P("42")},
    // Too short for its fields: nothing read outside the payload.
    PictureCase{3, P("00 'image/png'"), 2, 0, "", ""},
    PictureCase{3, P("00 'image/png' 00"), 2, 0, "", ""},
    PictureCase{3, P("00 'image/png' 00 03 'abc'"), 2, 3, "abc", ""},
    PictureCase{2, P("00 'JPG' 03 'Front' 00") + kJpeg, 1, 3, "Front", kJpeg},
    PictureCase{2, P("00 'jpg' 03 00") + kJpeg, 1, 3, "", kJpeg},
    PictureCase{2, P("00 'PNG' 00 00") + kPng, 2, 0, "", kPng},
    PictureCase{2, P("01 'PNG' 03 FF FE 41 00 00 00 'xy'"), 2, 3, "A", "xy"},
    PictureCase{2, P("00 'GIF' 03 00 'gif'"), 0, 3, "", "gif"},
    PictureCase{2, P("00"), 0, 0, "", ""}));

// An empty payload yields a non-null object with every field empty, for each kind from 0 to 6.
TEST(CreatePicture, EmptyPayloadGivesEmptyObjectForEveryKind) {
    for (int kind = 0; kind <= 6; ++kind) {
        AudioMetaData m(kind, 2, 3);
        const auto picture = Access::createPicture(m, Text::Raw(""));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->format, 0);
        EXPECT_EQ(picture->Type, 0);
        EXPECT_TRUE(picture->Description.IsEmpty());
        EXPECT_TRUE(picture->RAWPictureData.IsEmpty());
    }
}

// For kind 3 the whole payload becomes the picture data and nothing in it is parsed, so format
// stays 0 even though the bytes are a PNG.
TEST(CreatePicture, CovrKeepsDataUninspected) {
    AudioMetaData m(3, 2, 0);
    const auto picture = Access::createPicture(m, Text::Raw(kPng));
    EXPECT_EQ(picture->format, 0);
    EXPECT_EQ(picture->RAWPictureData.Bytes(), kPng);
}

// Layout built here: type byte 03, a four-byte little-endian length 70 11 01 00 = 0x00011170 =
// 70000, then the wide MIME type and the wide description, then the data, which must come back as
// exactly those 70000 bytes.
TEST(CreatePicture, WMPictureTakesTheLastLengthBytes) {
    AudioMetaData m(2, 0, 0);
    const std::string data(70000, 'x');
    const std::string value = P("03 70 11 01 00") + test::Wide("image/JPEG") + test::Wide("Cover") + data;
    const auto picture = Access::createPicture(m, Text::Raw(value));
    EXPECT_EQ(picture->Type, 3);
    EXPECT_EQ(picture->format, 1);
    EXPECT_EQ(picture->Description.ToUTF8(), "Cover");
    EXPECT_EQ(picture->RAWPictureData.Bytes(), data);

    // A length beyond the value reads nothing outside it.
    const auto broken = Access::createPicture(m, Text::Raw(P("03 FF FF FF 7F") + test::Wide("image/png")));
    // The MIME type ahead of the oversized length is still read, so format is 2 while the data
    // stays empty.
    EXPECT_EQ(broken->format, 2);
    EXPECT_TRUE(broken->RAWPictureData.IsEmpty());
}

// APOasRawData writes the layout that the kind and minor select: minor 4 writes encoding 00,
// 'image/png' 00, the type, the description and a NUL; minor 2 writes 'PNG' in place of the MIME
// type; kind 3 writes only the data; kind 5 writes nothing.
TEST(APOasRawData, BuildsPayloadsThatReadBack) {
    AudioPictureObject png;
    png.format = 2;
    png.Type = 3;
    png.Description = "Cover";
    png.RAWPictureData = Text::Raw(kPng);

    AudioMetaData v24(1, 2, 4);
    EXPECT_EQ(Access::APOasRawData(v24, png).Bytes(), P("00 'image/png' 00 03 'Cover' 00") + kPng);
    AudioMetaData v22(1, 2, 2);
    EXPECT_EQ(Access::APOasRawData(v22, png).Bytes(), P("00 'PNG' 03 'Cover' 00") + kPng);
    AudioMetaData mp4(3, 2, 0);
    EXPECT_EQ(Access::APOasRawData(mp4, png).Bytes(), kPng);
    AudioMetaData wav(5, 2, 3);
    EXPECT_TRUE(Access::APOasRawData(wav, png).IsEmpty());

    // Round trip over both ID3 layouts: every format 0, 1 and 2 must be written in a way that
    // createPicture reads back as the same format, with type, description and data unchanged.
    for (AudioMetaData* m : {&v24, &v22}) {
        for (int format : {0, 1, 2}) {
            png.format = format;
            const auto back = Access::createPicture(*m, Access::APOasRawData(*m, png));
            EXPECT_EQ(back->format, format);
            EXPECT_EQ(back->Type, 3);
            EXPECT_EQ(back->Description.ToUTF8(), "Cover");
            EXPECT_EQ(back->RAWPictureData.Bytes(), kPng);
        }
    }
}

// typeAsString returns an empty text for 0 and for any value outside 1 to 20, such as 21 and -1;
// all other texts are compared exactly.
TEST(AudioPictureObject, TypeAndFormatTexts) {
    AudioPictureObject p;
    const std::pair<int, const char*> types[] = {{0, ""}, {1, "File Icon"}, {3, "Cover (front)"},
                                                 {15, "During Performace"}, {17, "A Bright Coloured Fish"},
                                                 {20, "Publisher Logo"}, {21, ""}, {-1, ""}};
    for (auto [type, text] : types) {
        p.Type = type;
        EXPECT_EQ(p.typeAsString().ToUTF8(), text) << type;
    }
    // Style 0 gives the short name (JPEG, PNG), style 1 the three-letter code (JPG, PNG), and
    // style 2 or above, 7 included, the MIME type; a format other than 1 or 2 gives "Unknown" for
    // any style.
    const std::tuple<int, int, const char*> formats[] = {
        {1, 0, "JPEG"}, {1, 1, "JPG"}, {1, 2, "image/jpeg"}, {1, 7, "image/jpeg"}, {2, 0, "PNG"}, {2, 1, "PNG"},
        {2, 2, "image/png"}, {0, 0, "Unknown"}, {0, 2, "Unknown"}, {3, 1, "Unknown"}};
    for (auto [format, style, text] : formats) {
        p.format = format;
        EXPECT_EQ(p.formatAsString(style).ToUTF8(), text) << format << " " << style;
    }
}

TEST(AudioPictureObject, LoadsJpegAndPngOnly) {
    test::TempDir dir;
    test::WriteFileBytes(dir / "a.png", kPng);
    test::WriteFileBytes(dir / "a.jpg", kJpeg);
    test::WriteFileBytes(dir / "a.gif", "GIF89a....");
    test::WriteFileBytes(dir / "one", "\xFF");

    FolderItem png(dir / "a.png"), jpg(dir / "a.jpg"), gif(dir / "a.gif"), one(dir / "one");
    // The constructor takes the file, the description and the picture type, and it loads the file
    // as value does.
    AudioPictureObject p(&png, "x", 3);
    EXPECT_EQ(p.format, 2);
    EXPECT_EQ(p.RAWPictureData.Bytes(), kPng);
    EXPECT_EQ(p.Description.ToUTF8(), "x");
    p.value(&jpg);
    EXPECT_EQ(p.format, 1);
    // A GIF, a one-byte file and a null item are each ignored, leaving the JPEG loaded before them
    // in place.
    p.value(&gif);
    p.value(&one);
    p.value(nullptr);
    EXPECT_EQ(p.format, 1);
    EXPECT_EQ(p.RAWPictureData.Bytes(), kJpeg);

    FolderItem missing(dir / "missing.jpg");
    // A missing file throws instead of being ignored.
    EXPECT_THROW(p.value(&missing), NilObjectException);

    // A null file still sets the type, while format and data stay empty.
    AudioPictureObject empty(nullptr, "x", 3);
    EXPECT_EQ(empty.Type, 3);
    EXPECT_EQ(empty.format, 0);
    EXPECT_TRUE(empty.RAWPictureData.IsEmpty());
}

TEST(AudioPictureObject, ValueWritesANewTemporaryFile) {
    test::TempDir dir;
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    // TMPDIR is process-wide, so it is saved here and restored or unset at the end of the test.
    setenv("TMPDIR", dir.Path().c_str(), 1);

    AudioPictureObject p;
    p.RAWPictureData = Text::Raw(kJpeg);
    p.format = 1;
    // Each call to value() without an argument writes the data to a new file in the TMPDIR folder,
    // with .jpg for format 1, .png for format 2 and no extension for 0.
    const auto first = p.value();
    const auto second = p.value();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first->Path(), second->Path());
    EXPECT_EQ(first->Path().parent_path(), dir.Path());
    EXPECT_EQ(first->Path().extension(), ".jpg");
    EXPECT_EQ(test::ReadFileBytes(first->Path()), kJpeg);

    p.format = 2;
    EXPECT_EQ(p.value()->Path().extension(), ".png");
    p.format = 0;
    const auto plain = p.value();
    EXPECT_EQ(plain->Path().extension(), "");
    EXPECT_EQ(test::ReadFileBytes(plain->Path()), kJpeg);

    // A folder that cannot take the file: no file, no exception.
    setenv("TMPDIR", (dir / "missing").c_str(), 1);
    // When the folder does not exist, value() returns null.
    EXPECT_EQ(p.value(), nullptr);

    if (old) {
        setenv("TMPDIR", saved.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
}

// A picture that saves fixed bytes, or fails.
class FixedPicture : public SavablePicture {
public:
    explicit FixedPicture(std::string bytes, bool ok = true) : bytes_(std::move(bytes)), ok_(ok) {}
    bool SaveAsJPEG(const std::filesystem::path& path) const override {
        // The path is recorded before the failure check so the test can later confirm that the
        // saved file was removed.
        savedTo = path;
        if (!ok_) return false;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes_;
        return true;
    }
    mutable std::filesystem::path savedTo;

private:
    std::string bytes_;
    bool ok_;
};

// dConstructor has the picture saved as JPEG, takes the saved bytes as data with format 1, and
// removes the file afterwards.
TEST(AudioPictureObject, DConstructorStoresTheSavedJpeg) {
    FixedPicture picture(kJpeg);
    AudioPictureObject p;
    p.dConstructor(&picture, "Cover", 3);
    EXPECT_EQ(p.format, 1);
    EXPECT_EQ(p.RAWPictureData.Bytes(), kJpeg);
    EXPECT_EQ(p.Description.ToUTF8(), "Cover");
    EXPECT_EQ(p.Type, 3);
    EXPECT_FALSE(std::filesystem::exists(picture.savedTo));

    FixedPicture failing("", false);
    // A failed save throws RuntimeException, a null picture throws NilObjectException, and neither
    // changes the data already stored.
    EXPECT_THROW(p.dConstructor(&failing, "x", 4), RuntimeException);
    EXPECT_THROW(p.dConstructor(nullptr, "x", 4), NilObjectException);
    EXPECT_EQ(p.RAWPictureData.Bytes(), kJpeg);
}

}  // namespace
