#pragma once

#include <string>
#include <vector>

namespace tandrel {

// One audio device as the media stack names it; "default" is the system default.
struct AudioDevice {
    std::string id;
    std::string name;

    // The label, else "Device <id>".
    static AudioDevice make(std::string id, std::string label);

    bool operator==(const AudioDevice&) const = default;
};

// What the media stack offers at this moment.
class AudioDeviceEnumerator {
public:
    virtual ~AudioDeviceEnumerator() = default;
    virtual std::vector<AudioDevice> inputDevices() = 0;
    virtual std::vector<AudioDevice> outputDevices() = 0;
};

} // namespace tandrel
