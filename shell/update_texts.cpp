// Version text, messages and answer parsing of the update check.
#include "shell/update_texts.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace SharedValidate {

namespace {

bool IsVersionForm(const std::string& version) {
    // Fields are counted at each dot, and every dot must follow at least one digit. So "1..2" and
    // ".1.2" fail, while "2.0.1" reaches 3 fields with a digit seen at the end.
    int fields = 1;
    bool digitSeen = false;
    for (const char c : version) {
        if (c == '.') {
            if (!digitSeen) return false;
            ++fields;
            digitSeen = false;
        } else if (c >= '0' && c <= '9') {
            digitSeen = true;
        } else {
            return false;
        }
    }
    return fields == 3 && digitSeen;
}

}  // namespace

std::string OwnVersionText(std::int32_t major, std::int32_t minor, std::int32_t bug) {
    // Parts are not padded: 2, 0 and 11 give "2.0.11".
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(bug);
}

std::string UpToDateMessage(const std::string& productName) {
    return "Your version of " + productName + " is up to date.\nPlease check again later.";
}

std::string NewVersionMessage(const std::string& productName) {
    return "A new version of " + productName + " is available!";
}

UpdateInformation ParseUpdateAnswer(std::string_view body) {
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(body.data(), static_cast<qsizetype>(body.size())), &error);
    // A parse error, or a top-level array or value, gives empty information.
    if (error.error != QJsonParseError::NoError || !document.isObject()) return {};
    const QJsonObject object = document.object();
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue version = object.value(QStringLiteral("version"));
    // An absent member, null or a number gives empty information, so a numeric version such as 2.0
    // is not accepted.
    if (!name.isString() || !version.isString()) return {};
    UpdateInformation info{name.toString().toStdString(), version.toString().toStdString()};
    // An empty name or a malformed version empties both fields, so callers only need to test for
    // emptiness.
    if (info.name.empty() || !IsVersionForm(info.version)) return {};
    return info;
}

}  // namespace SharedValidate
