#pragma once

#include "core/audio/AudioDevice.h"
#include "core/json/Json.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tandrel::runner {

// The microphone's standing on this machine. Linux asks nobody: a microphone is usable when the
// sound server offers an input device.
enum class MicrophoneStatus { authorized, denied };

// Answers "requestPermissions" on "app_permission_channel" with one verdict per known name.
// Every answer is given at once: there is no system prompt or settings pane to wait for here.
class PermissionChannel {
public:
    // The result map: permission name to "success" or "fail", in the order of the request.
    using Completion = std::function<void(Json)>;
    using VerdictCompletion = std::function<void(bool)>;

    // `devices` lists the input devices (GStreamer's device monitor in the program);
    // `documentsFolder` gives the user's Documents folder.
    PermissionChannel(std::shared_ptr<AudioDeviceEnumerator> devices, std::function<std::string()> documentsFolder);

    // The method-call handler: MethodNotImplementedError for another method or arguments of the
    // wrong shape; otherwise the reply map ({"microphone": "success", …}).
    QCoro::Task<Json> handleMethodCall(std::string method, Json arguments);

    // Checks each name in order; the completion gets the result map once all are done.
    void handlePermissions(const std::vector<std::string>& names, Completion completion);

    void requestMicrophone(VerdictCompletion completion);
    void requestDocumentsAccess(VerdictCompletion completion);
    // No AppleScript on Linux, so no control of other programs to grant: always no.
    void requestAccessibility(VerdictCompletion completion);
    // Linux has no authorization to change while we wait: the status as it stands.
    void waitForAuthorizationStatusChange(std::function<void(MicrophoneStatus)> completion);

    MicrophoneStatus microphoneStatus();
    // The same without holding up the caller while the devices are listed.
    QCoro::Task<MicrophoneStatus> microphoneStatusAsync();

private:
    // With `microphone` given, that status answers the microphone without a new listing.
    void handlePermissions(const std::vector<std::string>& names, Completion completion,
                           std::optional<MicrophoneStatus> microphone);

    std::shared_ptr<AudioDeviceEnumerator> m_devices;
    std::function<std::string()> m_documentsFolder;
};

inline constexpr const char* kPermissionMethod = "requestPermissions";

} // namespace tandrel::runner
