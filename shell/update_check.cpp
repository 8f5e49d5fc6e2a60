// The update check: marker timing, the update-information request and its messages.
#include "shell/update_check.h"

#include "framework/application.h"
#include "framework/dialogs.h"
#include "framework/http_client.h"
#include "runtime/runtime_exception.h"
#include "runtime/text.h"
#include "shell/application_support.h"
#include "shell/update_marker.h"

namespace SharedValidate {

// Starts at kRequestTimeoutMs. A test may assign a shorter wait before calling
// RequestUpdateInformation.
int RequestTimeoutMs = kRequestTimeoutMs;

UpdateInformation RequestUpdateInformation() {
    const auto url = ServerSetting::PageUrl(kUpdateInfoPath);
    // With no server URL, or no body from the Get, the result is an empty UpdateInformation, which
    // UpdateCheck treats as no usable answer.
    if (!url) return {};
    const auto body = HTTPSocket().Get(*url, RequestTimeoutMs, kMaxAnswerBytes);
    if (!body) return {};
    return ParseUpdateAnswer(std::string_view(body->constData(), static_cast<std::size_t>(body->size())));
}

void UpdateCheck(bool automatic) {
    const std::int64_t now = UpdateMarker::Now();
    const auto folder = modApplicationSupport::UserApplicationSupport();
    if (!folder) throw NilObjectException("no application-support folder");
    const FolderItem marker = folder->Child(UpdateMarker::kName);
    // A missing marker is created first so that its date can be read. On a first automatic run it
    // is dated about now, so the distance is near 0, below 86400, and no request is made until a
    // day later.
    if (!marker.Exists()) UpdateMarker::Create(marker);
    const std::int64_t created = UpdateMarker::CreationDate(marker.Path());
    if (!UpdateMarker::CheckDue(automatic, now, created)) return;
    // From here on the marker dates this check, whatever the request brings.
    UpdateMarker::Renew(marker);

    const UpdateInformation latest = RequestUpdateInformation();
    // Without a usable answer the check ends silently, even on request.
    if (latest.name.empty() || latest.version.empty()) return;
    const std::string own =
        OwnVersionText(Application::MajorVersion(), Application::MinorVersion(), Application::BugVersion());
    // Only an equal text counts as current. Any other version, lower as well as higher, leads to
    // the new-version message.
    if (SameText(own, latest.version)) {
        if (!automatic) MsgBox(QString::fromStdString(UpToDateMessage(latest.name)));
        return;
    }
    MsgBox(QString::fromStdString(NewVersionMessage(latest.name)));
    // The product page opens only when a server URL is set.
    if (const auto page = ServerSetting::PageUrl(kProductPagePath)) ShowURL(page->toString());
}

}  // namespace SharedValidate
