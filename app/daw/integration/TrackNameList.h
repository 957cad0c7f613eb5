#pragma once

#include "daw/values/Track.h"

#include <string>
#include <vector>

namespace tandrel {

// "A, B, C": how the registry and the track commands name tracks in their log lines.
inline std::string joinedTrackNames(const std::vector<Track>& tracks)
{
    std::string text;
    for (std::size_t i = 0; i < tracks.size(); ++i)
        text += (i == 0 ? "" : ", ") + tracks[i].name;
    return text;
}

} // namespace tandrel
