/*
 * Answers a permission request by turning a JSON list of names into a map of "success" or "fail"
 * verdicts. handleMethodCall checks the method and the arguments' shape. When "microphone" is
 * asked for, it lists the audio devices once, without holding up the caller, and passes that
 * status to the private handlePermissions. That overload runs each name's check and gathers the
 * verdicts in one shared map. Each check calls its completion before returning, so the map is
 * complete when handlePermissions hands it on.
 */
#include "PermissionChannel.h"

#include "core/config/PlainPrint.h"
#include "core/platform/MethodChannel.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace tandrel::runner {

namespace {

// The names of the "permissions" list; nothing when the arguments are not of that shape.
std::optional<std::vector<std::string>> permissionNames(const Json& arguments)
{
    // A non-object, a missing or non-array "permissions", or a single non-string element rejects
    // the whole call; an empty array gives an empty list.
    if (!arguments.is_object())
        return std::nullopt;
    const auto it = arguments.find("permissions");
    if (it == arguments.end() || !it->is_array())
        return std::nullopt;
    std::vector<std::string> names;
    for (const auto& name : *it) {
        if (!name.is_string())
            return std::nullopt;
        names.push_back(name.get<std::string>());
    }
    return names;
}

} // namespace

PermissionChannel::PermissionChannel(std::shared_ptr<AudioDeviceEnumerator> devices,
                                     std::function<std::string()> documentsFolder)
    : m_devices(std::move(devices)), m_documentsFolder(std::move(documentsFolder))
{
}

QCoro::Task<Json> PermissionChannel::handleMethodCall(std::string method, Json arguments)
{
    if (method != kPermissionMethod)
        throw MethodNotImplementedError("Method not implemented: " + method);
    const auto names = permissionNames(arguments);
    if (!names)
        throw MethodNotImplementedError("Method not implemented: " + method + " with these arguments");

    // The microphone's check lists the devices, which takes seconds while GStreamer first loads:
    // it is made once, off this thread, before the verdicts are given.
    std::optional<MicrophoneStatus> microphone;
    // Only a request naming "microphone" pays for the listing, and a repeated name still lists
    // once.
    if (std::find(names->begin(), names->end(), "microphone") != names->end()) {
        auto checking = microphoneStatusAsync();
        microphone = co_await std::move(checking);
    }
    // Every check completes before handlePermissions returns, so the map is ready here.
    Json reply = Json::object();
    // The lambda writes into reply before handlePermissions returns, so capturing it by reference
    // is enough here.
    handlePermissions(*names, [&reply](Json results) { reply = std::move(results); }, microphone);
    co_return reply;
}

void PermissionChannel::handlePermissions(const std::vector<std::string>& names, Completion completion)
{
    handlePermissions(names, std::move(completion), std::nullopt);
}

void PermissionChannel::handlePermissions(const std::vector<std::string>& names, Completion completion,
                                          std::optional<MicrophoneStatus> microphone)
{
    // Each verdict callback holds a copy of this pointer; a repeated name overwrites its entry, so
    // ["microphone", "microphone"] gives one key.
    auto results = std::make_shared<Json>(Json::object());
    auto store = [results](const std::string& name) {
        return [results, name](bool granted) { (*results)[name] = granted ? "success" : "fail"; };
    };
    for (const auto& name : names) {
        // The public overload passes no status, so there the microphone falls to requestMicrophone
        // and a synchronous listing.
        if (name == "microphone" && microphone)
            // Linux has no prompt to wait for: the status found is the verdict.
            store(name)(*microphone == MicrophoneStatus::authorized);
        else if (name == "microphone")
            requestMicrophone(store(name));
        else if (name == "documentsDirectory")
            requestDocumentsAccess(store(name));
        else if (name == "accessibility")
            requestAccessibility(store(name));
        // Other names get no entry.
    }
    completion(*results);
}

namespace {
// Authorized as soon as one device has kind "audioinput"; an empty listing or output-only devices
// mean denied.
MicrophoneStatus statusOf(const std::vector<MediaDeviceInfo>& listing)
{
    const bool anyInput = std::any_of(listing.begin(), listing.end(),
                                      [](const MediaDeviceInfo& device) { return device.kind == "audioinput"; });
    return anyInput ? MicrophoneStatus::authorized : MicrophoneStatus::denied;
}
} // namespace

MicrophoneStatus PermissionChannel::microphoneStatus()
{
    if (!m_devices)
        return MicrophoneStatus::denied;
    try {
        return statusOf(m_devices->enumerateDevices());
    } catch (...) {
        // A stack that cannot list offers no microphone.
        return MicrophoneStatus::denied;
    }
}

QCoro::Task<MicrophoneStatus> PermissionChannel::microphoneStatusAsync()
{
    // Held here: the channel may go while the listing runs.
    auto devices = m_devices;
    if (!devices)
        co_return MicrophoneStatus::denied;
    try {
        // An exception from the listing, whether on start or on resume, lands in the catch below
        // and reads as denied.
        auto listing = devices->enumerateDevicesAsync();
        const std::vector<MediaDeviceInfo> listed = co_await std::move(listing);
        co_return statusOf(listed);
    } catch (...) {
        co_return MicrophoneStatus::denied;
    }
}

void PermissionChannel::requestMicrophone(VerdictCompletion completion)
{
    // Already authorized answers at once; otherwise the wait below, which only reads the status
    // again, gives the verdict.
    if (microphoneStatus() == MicrophoneStatus::authorized) {
        completion(true);
        return;
    }
    waitForAuthorizationStatusChange(
        [completion](MicrophoneStatus status) { completion(status == MicrophoneStatus::authorized); });
}

void PermissionChannel::waitForAuthorizationStatusChange(std::function<void(MicrophoneStatus)> completion)
{
    completion(microphoneStatus());
}

void PermissionChannel::requestDocumentsAccess(VerdictCompletion completion)
{
    // An unset provider and an empty path both refuse.
    const std::string folder = m_documentsFolder ? m_documentsFolder() : std::string();
    if (folder.empty()) {
        completion(false);
        return;
    }
    std::error_code error;
    // Opening an iterator is the test: only a folder that can be listed is granted, and the
    // iterator is dropped unread.
    std::filesystem::directory_iterator listing(folder, error);
    if (error) {
        plainPrint("Cannot access Documents folder: " + error.message());
        completion(false);
        return;
    }
    completion(true);
}

void PermissionChannel::requestAccessibility(VerdictCompletion completion)
{
    completion(false);
}

} // namespace tandrel::runner
