#pragma once

#include "core/json/Json.h"

namespace tandrel::tools {

// The schema of a track-preset argument, shared by the track and the sound agents.
struct TrackPresetSchema {
    // The constant schema: "Preset configuration for track audio processing".
    static const Json& schema();
    // A new map with the same properties, for each track of createTrack.
    static Json optionalPresetSchema();
};

} // namespace tandrel::tools
