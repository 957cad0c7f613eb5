#pragma once

#include "core/json/Json.h"
#include "core/json/JsonCodec.h"

#include <optional>
#include <string>

namespace tandrel {

// What a track preset request asks for: a sound ("Female Vocal"), optionally a subtype of it
// ("soft") and the character wanted ("warmer").
struct TrackPresetDescriptor {
    std::string sound;
    std::optional<std::string> soundSubtype;
    std::string adjective;

    bool operator==(const TrackPresetDescriptor&) const = default;

    static constexpr auto jsonFields()
    {
        return std::tuple{
            field("sound", &TrackPresetDescriptor::sound),
            field("soundSubtype", &TrackPresetDescriptor::soundSubtype, FieldRule::OmitIfAbsent),
            field("adjective", &TrackPresetDescriptor::adjective),
        };
    }

    // "soundSubtype" is written only when present (an empty one is written).
    Json toJson() const { return recordToJson(*this); }
    static TrackPresetDescriptor fromJson(const Json& json)
    {
        return recordFromJson<TrackPresetDescriptor>(json, "TrackPresetDescriptor");
    }
};

} // namespace tandrel
