#include "TrackType.h"

#include "daw/values/TextMatching.h"

#include <utility>

namespace tandrel {

std::string toString(TrackType type)
{
    return std::string(enumText(type));
}

Json toJson(TrackType type)
{
    return std::string(enumText(type));
}

TrackType trackTypeFromString(std::string_view text)
{
    // Tried in this order, so a text naming two kinds takes the first ("MIDI Instrument" is midi).
    static constexpr std::pair<std::string_view, TrackType> kWords[] = {
        {"audio", TrackType::audio}, {"midi", TrackType::midi},     {"instrument", TrackType::instrument},
        {"aux", TrackType::aux},     {"master", TrackType::master}, {"folder", TrackType::folder},
        {"group", TrackType::group},
    };
    const auto lowered = asciiLower(text);
    for (const auto& [word, type] : kWords)
        if (lowered.find(word) != std::string::npos)
            return type;
    return TrackType::unknown;
}

} // namespace tandrel
