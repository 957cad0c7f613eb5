#pragma once

#include "core/audio/AudioDevice.h"

#include <optional>

typedef struct _GstElement GstElement;

namespace tandrel::realtime {

// The machine's audio devices as GStreamer's device monitor sees them: sources as "audioinput",
// sinks as "audiooutput". A machine without any gives an empty list.
class GstAudioDeviceEnumerator : public AudioDeviceEnumerator {
public:
    std::vector<MediaDeviceInfo> enumerateDevices() override;
    // On a worker thread: the first listing loads GStreamer and its device providers, which
    // takes seconds while the plug-in registry is not cached yet.
    QCoro::Task<std::vector<MediaDeviceInfo>> enumerateDevicesAsync() override;

    // Loads GStreamer and its device providers on a worker thread, so that the listings asked
    // for during start-up find them ready.
    static void prepareInBackground();
};

// An element that captures from / plays to the device with this id ("default": the system's
// choice); null when no such device exists now.
GstElement* makeAudioSourceElement(const AudioDevice& device);
GstElement* makeAudioSinkElement(const std::optional<AudioDevice>& device);

} // namespace tandrel::realtime
