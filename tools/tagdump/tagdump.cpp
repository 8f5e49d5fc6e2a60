// tagdump FILE...: reads each file with AudioMetaData and prints one JSON object per line.
// tagdump --write VERSION --set JSON FILE: writes a tag (VERSION 1, 2.2, 2.3 or 2.4) made of the
// properties in JSON (the names and shapes of the output; pictures as path, type, description)
// and prints the result and Error. A test utility for cross-checking against independent readers.
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string_view>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include "metadata/audio_metadata.h"
#include "metadata/audio_picture_object.h"
#include "runtime/text.h"

namespace {

using nlohmann::json;

// Two lowercase digits per byte, high nibble first: byte 0x3A gives "3a". Iterating as unsigned
// char keeps bytes above 0x7F from producing negative indexes.
std::string HexOf(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 0xF];
    }
    return out;
}

// A text as UTF-8; invalid bytes become U+FFFD and the raw bytes are added as "<key>_hex".
void PutText(json& object, const std::string& key, const Text& text) {
    // The check runs on the UTF-8 form, so bad bytes from the conversion are caught. The hex copy
    // keeps the exact bytes that the sanitized string replaced.
    const std::string utf8 = text.ToUTF8();
    if (IsValidUTF8(utf8)) {
        object[key] = utf8;
    } else {
        object[key] = SanitizeUTF8(utf8);
        object[key + "_hex"] = HexOf(utf8);
    }
}

json LanguageTexts(const std::vector<std::shared_ptr<AudioMultiLanguageStringObject>>& items) {
    json list = json::array();
    for (const auto& item : items) {
        json entry;
        // Language and description are written as hex of their raw bytes rather than as text.
        // LanguageTextsFrom reads them back through FromHex, so they round-trip whatever their
        // encoding.
        entry["language"] = HexOf(item->Language.Bytes());
        entry["description"] = HexOf(item->Description.Bytes());
        PutText(entry, "value", item->value);
        list.push_back(entry);
    }
    return list;
}

// SHA-256 of bytes, in hex.
std::string Sha256(std::string_view bytes) {
    // EVP_MAX_MD_SIZE fits any digest. size receives the real length, 32 for SHA-256, so the hex
    // result is 64 characters.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
    return HexOf(std::string_view(reinterpret_cast<const char*>(digest), size));
}

json Describe(const std::string& path) {
    FolderItem file(path);
    AudioMetaData tag(nullptr, false);
    tag.Read(&file, false);

    // Every field is emitted whatever the read found, so two outputs can be compared key by key.
    json out;
    // The path is sanitized because file names need not be valid UTF-8, and nlohmann's dump throws
    // on invalid UTF-8 by default.
    out["path"] = SanitizeUTF8(path);
    out["MetaDataKind"] = tag.MetaDataKind();
    out["TagType"] = tag.TagType();
    out["TagVersion"] = tag.TagVersion();
    out["Error"] = tag.Error;
    PutText(out, "Album", tag.Album);
    PutText(out, "Artist", tag.Artist);
    out["Comments"] = LanguageTexts(tag.Comments);
    PutText(out, "Genre", tag.Genre);
    PutText(out, "Title", tag.Title);
    out["Year"] = tag.Year;
    out["TrackNumber"] = tag.TrackNumber;
    out["TAGMajorVersion"] = tag.TAGMajorVersion;
    out["TAGMinorVersion"] = tag.TAGMinorVersion;
    out["TAGBugVersion"] = tag.TAGBugVersion;
    PutText(out, "Composer", tag.Composer);
    PutText(out, "Grouping", tag.Grouping);
    out["DiskNumber"] = tag.DiskNumber;
    out["TrackCount"] = tag.TrackCount;
    out["DiskCount"] = tag.DiskCount;
    PutText(out, "EncoderUsed", tag.EncoderUsed);
    out["FileFlags"] = tag.FileFlags;
    PutText(out, "Publisher", tag.Publisher);
    PutText(out, "Copyright", tag.Copyright);
    out["Lyrics"] = LanguageTexts(tag.Lyrics);
    json pictures = json::array();
    for (const auto& picture : tag.artwork) {
        json entry;
        entry["type"] = picture->Type;
        entry["format"] = picture->format;
        PutText(entry, "description", picture->Description);
        // The size and hash of the raw picture bytes let a reader compare artwork without dumping
        // the image.
        entry["size"] = picture->RAWPictureData.LenB();
        entry["sha256"] = Sha256(picture->RAWPictureData.View());
        pictures.push_back(entry);
    }
    out["artwork"] = pictures;
    PutText(out, "ModifiedBy", tag.ModifiedBy);
    out["BeatsPerMInute"] = tag.BeatsPerMInute;
    json keys = json::array();
    if (tag.AllTags) {
        for (std::size_t i = 0; i < tag.AllTags->Count(); ++i) {
            const Variant& key = tag.AllTags->Key(i);
            const Variant& value = tag.AllTags->Value(key);
            json entry;
            PutText(entry, "key", key.TextValue());
            // A collection reports its element count and anything else the byte length of its
            // text. So size means different things from one entry to the next.
            entry["size"] = value.IsCollection() ? value.CollectionValue()->Count() : value.TextValue().LenB();
            // The first bytes of a payload, for checking how a frame was stored.
            if (value.IsText()) entry["head"] = HexOf(value.TextValue().View().substr(0, 32));
            keys.push_back(entry);
        }
    }
    out["AllTags"] = keys;
    return out;
}

std::string FromHex(const std::string& hex) {
    std::string out;
    // Reads two hex digits at a time, and a trailing odd digit is dropped. A pair starting with a
    // non-hex character makes std::stoi throw. In write mode main turns that into exit code 2.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

std::vector<std::shared_ptr<AudioMultiLanguageStringObject>> LanguageTextsFrom(const json& list) {
    std::vector<std::shared_ptr<AudioMultiLanguageStringObject>> items;
    for (const auto& entry : list) {
        // Mirrors LanguageTexts: value is plain text, while language and description come back
        // from hex. A missing key becomes an empty string.
        items.push_back(std::make_shared<AudioMultiLanguageStringObject>(
            Text(entry.value("value", std::string())), Text::Raw(FromHex(entry.value("language", std::string()))),
            Text::Raw(FromHex(entry.value("description", std::string())))));
    }
    return items;
}

// Writes a tag made of the given properties; prints {"result": ..., "Error": ...}.
int WriteTag(const std::string& version, const std::string& properties, const std::string& path) {
    // Any 2.x version keeps major 2. Version 1 is set to major 1, minor 1.
    int major = 2;
    int minor = 0;
    if (version == "1") {
        major = 1;
        minor = 1;
    } else if (version == "2.2" || version == "2.3" || version == "2.4") {
        // The digit after the dot gives the minor version: for "2.3", index 2 is '3', so minor is
        // 3.
        minor = version[2] - '0';
    } else {
        std::fprintf(stderr, "tagdump: unknown version %s\n", version.c_str());
        return 2;
    }
    // Malformed JSON throws here, and main's catch turns it into exit code 2.
    const json set = json::parse(properties);
    AudioMetaData tag(1, major, minor);
    const std::pair<const char*, Text*> texts[] = {
        {"Album", &tag.Album}, {"Artist", &tag.Artist}, {"Genre", &tag.Genre}, {"Title", &tag.Title},
        {"Composer", &tag.Composer}, {"Grouping", &tag.Grouping}, {"EncoderUsed", &tag.EncoderUsed},
        {"Publisher", &tag.Publisher}, {"Copyright", &tag.Copyright}, {"ModifiedBy", &tag.ModifiedBy}};
    for (const auto& [name, field] : texts) {
        // Only keys present in the JSON change a field. A value that is not a string makes get
        // throw.
        if (set.contains(name)) *field = Text(set[name].get<std::string>());
    }
    const std::pair<const char*, std::int32_t*> numbers[] = {
        {"Year", &tag.Year}, {"TrackNumber", &tag.TrackNumber}, {"TrackCount", &tag.TrackCount},
        {"DiskNumber", &tag.DiskNumber}, {"DiskCount", &tag.DiskCount}, {"BeatsPerMInute", &tag.BeatsPerMInute},
        {"FileFlags", &tag.FileFlags}, {"TAGBugVersion", &tag.TAGBugVersion}};
    for (const auto& [name, field] : numbers) {
        // Only keys present in the JSON change a field. A value that does not convert to a 32-bit
        // integer throws.
        if (set.contains(name)) *field = set[name].get<std::int32_t>();
    }
    if (set.contains("Comments")) tag.Comments = LanguageTextsFrom(set["Comments"]);
    if (set.contains("Lyrics")) tag.Lyrics = LanguageTextsFrom(set["Lyrics"]);
    // Without an artwork key the default empty array adds no pictures. Each entry must have a
    // path, since at throws otherwise.
    for (const auto& entry : set.value("artwork", json::array())) {
        const FolderItem file(entry.at("path").get<std::string>());
        tag.artwork.push_back(std::make_shared<AudioPictureObject>(
            &file, Text(entry.value("description", std::string())), entry.value("type", 0)));
    }

    FolderItem file(path);
    const bool result = tag.WriteTo(&file);
    json out;
    out["result"] = result;
    out["Error"] = tag.Error;
    if (!tag.RecoveryCopy.empty()) out["RecoveryCopy"] = tag.RecoveryCopy;
    std::cout << out.dump() << '\n';
    // Exit 1 means WriteTo returned false. Usage errors and exceptions use 2.
    return result ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tagdump FILE...\n       tagdump --write VERSION --set JSON FILE\n");
        return 2;
    }
    if (std::string(argv[1]) == "--write") {
        // Write mode takes exactly five arguments, in the fixed order --write VERSION --set JSON
        // FILE.
        if (argc != 6 || std::string(argv[3]) != "--set") {
            std::fprintf(stderr, "usage: tagdump --write VERSION --set JSON FILE\n");
            return 2;
        }
        try {
            return WriteTag(argv[2], argv[4], argv[5]);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "tagdump: %s\n", e.what());
            return 2;
        }
    }
    // Read mode has no catch. Each argument is described in turn as one JSON line, and the exit is
    // 0 unless something throws.
    for (int i = 1; i < argc; ++i) std::cout << Describe(argv[i]).dump() << '\n';
    return 0;
}
