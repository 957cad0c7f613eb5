#pragma once

#include "core/streams/BroadcastStream.h"

namespace tandrel {

// Live audio levels (0..1) for the screens.
class AudioLevelRepository {
public:
    virtual ~AudioLevelRepository() = default;
    // What we send: the microphone.
    virtual BroadcastStream<double>& getSenderAudioLevelStream() = 0;
    // What the model sends back.
    virtual BroadcastStream<double>& getReceiverAudioLevelStream() = 0;
};

} // namespace tandrel
