#pragma once

#include "core/json/EnumTable.h"
#include "core/json/JsonCodec.h"

#include <QCoro/QCoroTask>

#include <array>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace tandrel {

enum class AudioDeviceType { input, output };

constexpr auto enumTable(AudioDeviceType)
{
    using E = EnumEntry<AudioDeviceType>;
    return std::array{E{AudioDeviceType::input, "input"}, E{AudioDeviceType::output, "output"}};
}
constexpr std::string_view enumTypeName(AudioDeviceType) { return "AudioDeviceType"; }

// One audio device as the media stack names it; the id "default" is the system's own choice.
struct AudioDevice {
    std::string name;
    std::string id;
    AudioDeviceType audioDeviceType = AudioDeviceType::input;
    bool isDefault = false;

    // A device of the media listing: the label names it, "Device <id>" when it has none.
    static AudioDevice make(std::string id, std::string label, AudioDeviceType type);

    bool operator==(const AudioDevice&) const = default;
    std::string toString() const;

    static constexpr auto jsonFields()
    {
        return std::tuple{field("name", &AudioDevice::name), field("id", &AudioDevice::id),
                          field("audioDeviceType", &AudioDevice::audioDeviceType),
                          field("isDefault", &AudioDevice::isDefault)};
    }
};

// One entry of the media stack's device listing; `kind` is "audioinput", "audiooutput" or
// another kind the repository leaves out.
struct MediaDeviceInfo {
    std::string deviceId;
    std::string label;
    std::string kind;

    bool operator==(const MediaDeviceInfo&) const = default;
};

// The media stack's device listing at this moment. May raise when the stack cannot list.
class AudioDeviceEnumerator {
public:
    virtual ~AudioDeviceEnumerator() = default;
    virtual std::vector<MediaDeviceInfo> enumerateDevices() = 0;
    // The same listing for a caller on the GUI thread: a stack that is slow to list does it on
    // a worker thread and resumes the caller on its own thread. By default it lists at once.
    virtual QCoro::Task<std::vector<MediaDeviceInfo>> enumerateDevicesAsync();
};

} // namespace tandrel
