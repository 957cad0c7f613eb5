#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace tandrel {

// The preset files found for one request: the core track preset (when there is one) and the
// effect presets its "effects.json" names, in that file's order.
struct TrackPresetFiles {
    std::optional<std::filesystem::path> corePreset;
    std::vector<std::filesystem::path> effectPresets;

    bool operator==(const TrackPresetFiles&) const = default;
};

} // namespace tandrel
