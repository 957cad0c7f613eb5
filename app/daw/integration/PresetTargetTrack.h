#pragma once

#include "daw/values/Track.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tandrel {

// The n of a track named "<base> (n)", 0 for `base` itself or for digits too long to read; nothing
// when the name is neither. The DAW names a second track of a name "<base> (2)", and so on.
std::optional<std::int64_t> trackNameSuffixIndex(std::string_view name, std::string_view base);

// The track that a preset loaded for `trackName` goes into, given the track list handed to
// loadTrackPreset: of the tracks named `trackName` or `trackName (n)`, the one with the highest n
// (the plain name counts as 0, and of equals the later one in the list); `trackName` itself when
// none is there. The DAW numbers a second track of a name "Name (2)", so this is the newest one.
// ProToolsFacade::loadTrackPreset picks its target by the same rule; steps that must act on the
// track that received a preset (arming it) use this to find it.
std::string presetTargetTrack(std::string_view trackName, const std::vector<Track>& tracks);

} // namespace tandrel
