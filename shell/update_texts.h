// The update check's version text, its two messages and the update service's answer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace SharedValidate {

// Path of the product page on the maker's web server.
inline constexpr const char* kProductPagePath = "/korvane.php";
// Path of the update information on the maker's web server.
inline constexpr const char* kUpdateInfoPath = "/korvane/version.json";

// Major, minor and bug numbers joined by full stops ("2.0.1"); no non-release number, no stage.
std::string OwnVersionText(std::int32_t major, std::int32_t minor, std::int32_t bug);
// The message of a check on request that finds the same version (two lines).
std::string UpToDateMessage(const std::string& productName);
// The message of any check that finds a different version.
std::string NewVersionMessage(const std::string& productName);

// The update-information request's result: both texts empty when there was no usable answer.
struct UpdateInformation {
    std::string name;
    std::string version;
};

// Parses {"name": "...", "version": "M.m.b"}. Anything else (not JSON, not an object, a member
// missing or not a text, a version not three runs of digits joined by full stops) gives two
// empty texts.
UpdateInformation ParseUpdateAnswer(std::string_view body);

}  // namespace SharedValidate
