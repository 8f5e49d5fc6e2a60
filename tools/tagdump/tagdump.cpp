// tagdump FILE...: reads each file with AudioMetaData and prints one JSON object per line.
// tagdump --write VERSION --set JSON FILE: writes a tag (VERSION 1, 2.2, 2.3 or 2.4) made of the
// properties in JSON (the names and shapes of the output; pictures as path, type, description)
// and prints the result and Error. A test utility for cross-checking against independent readers.
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

#include "metadata/audio_metadata.h"
#include "metadata/audio_picture_object.h"
#include "runtime/text.h"

namespace {

using nlohmann::json;

std::string HexOf(const std::string& bytes) {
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
        entry["language"] = HexOf(item->Language.Bytes());
        entry["description"] = HexOf(item->Description.Bytes());
        PutText(entry, "value", item->value);
        list.push_back(entry);
    }
    return list;
}

std::string Sha256(const std::string& bytes);

json Describe(const std::string& path) {
    FolderItem file(path);
    AudioMetaData tag(nullptr, false);
    tag.Read(&file, false);

    json out;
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
        entry["size"] = picture->RAWPictureData.LenB();
        entry["sha256"] = Sha256(picture->RAWPictureData.Bytes());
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
            entry["size"] = value.IsCollection() ? value.CollectionValue()->Count() : value.TextValue().LenB();
            // The first bytes of a payload, for checking how a frame was stored.
            if (value.IsText()) entry["head"] = HexOf(value.TextValue().Bytes().substr(0, 32));
            keys.push_back(entry);
        }
    }
    out["AllTags"] = keys;
    return out;
}

// SHA-256 of a byte string (FIPS 180-4).
std::string Sha256(const std::string& bytes) {
    static constexpr std::uint32_t k[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
        0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
        0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
        0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
        0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
        0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
        0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
    std::uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::string message = bytes;
    const std::uint64_t bitLength = static_cast<std::uint64_t>(bytes.size()) * 8;
    message += static_cast<char>(0x80);
    while (message.size() % 64 != 56) message += '\0';
    for (int i = 7; i >= 0; --i) message += static_cast<char>((bitLength >> (8 * i)) & 0xFF);
    auto rotr = [](std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); };
    for (std::size_t block = 0; block < message.size(); block += 64) {
        std::uint32_t w[64];
        for (int i = 0; i < 16; ++i) {
            w[i] = 0;
            for (int b = 0; b < 4; ++b) w[i] = (w[i] << 8) | static_cast<unsigned char>(message[block + 4 * i + b]);
        }
        for (int i = 16; i < 64; ++i) {
            const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
        for (int i = 0; i < 64; ++i) {
            const std::uint32_t t1 = hh + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
            const std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            hh = g; g = f; f = e; e = d + t1; d = c; c = b; b = a; a = t1 + t2;
        }
        h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e; h[5] += f; h[6] += g; h[7] += hh;
    }
    std::string digest;
    for (std::uint32_t v : h) {
        for (int i = 3; i >= 0; --i) digest += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    return HexOf(digest);
}

std::string FromHex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

std::vector<std::shared_ptr<AudioMultiLanguageStringObject>> LanguageTextsFrom(const json& list) {
    std::vector<std::shared_ptr<AudioMultiLanguageStringObject>> items;
    for (const auto& entry : list) {
        items.push_back(std::make_shared<AudioMultiLanguageStringObject>(
            Text(entry.value("value", std::string())), Text::Raw(FromHex(entry.value("language", std::string()))),
            Text::Raw(FromHex(entry.value("description", std::string())))));
    }
    return items;
}

// Writes a tag made of the given properties; prints {"result": ..., "Error": ...}.
int WriteTag(const std::string& version, const std::string& properties, const std::string& path) {
    int major = 2;
    int minor = 0;
    if (version == "1") {
        major = 1;
        minor = 1;
    } else if (version == "2.2" || version == "2.3" || version == "2.4") {
        minor = version[2] - '0';
    } else {
        std::fprintf(stderr, "tagdump: unknown version %s\n", version.c_str());
        return 2;
    }
    const json set = json::parse(properties);
    AudioMetaData tag(1, major, minor);
    const std::pair<const char*, Text*> texts[] = {
        {"Album", &tag.Album}, {"Artist", &tag.Artist}, {"Genre", &tag.Genre}, {"Title", &tag.Title},
        {"Composer", &tag.Composer}, {"Grouping", &tag.Grouping}, {"EncoderUsed", &tag.EncoderUsed},
        {"Publisher", &tag.Publisher}, {"Copyright", &tag.Copyright}, {"ModifiedBy", &tag.ModifiedBy}};
    for (const auto& [name, field] : texts) {
        if (set.contains(name)) *field = Text(set[name].get<std::string>());
    }
    const std::pair<const char*, std::int32_t*> numbers[] = {
        {"Year", &tag.Year}, {"TrackNumber", &tag.TrackNumber}, {"TrackCount", &tag.TrackCount},
        {"DiskNumber", &tag.DiskNumber}, {"DiskCount", &tag.DiskCount}, {"BeatsPerMInute", &tag.BeatsPerMInute},
        {"FileFlags", &tag.FileFlags}, {"TAGBugVersion", &tag.TAGBugVersion}};
    for (const auto& [name, field] : numbers) {
        if (set.contains(name)) *field = set[name].get<std::int32_t>();
    }
    if (set.contains("Comments")) tag.Comments = LanguageTextsFrom(set["Comments"]);
    if (set.contains("Lyrics")) tag.Lyrics = LanguageTextsFrom(set["Lyrics"]);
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
    return result ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tagdump FILE...\n       tagdump --write VERSION --set JSON FILE\n");
        return 2;
    }
    if (std::string(argv[1]) == "--write") {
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
    for (int i = 1; i < argc; ++i) std::cout << Describe(argv[i]).dump() << '\n';
    return 0;
}
