/*
 * Import settings for bringing a bounced file back into the session. create sets all four fields
 * to fixed values, so every value it returns is equal to every other. A default-constructed value
 * instead writes no keys at all.
 */
#pragma once

#include "core/json/JsonCodec.h"
#include "protools/ptsl/PtslEnums.h"

#include <optional>
#include <string>
#include <cstdint>

namespace tandrel::ptsl {

// How a bounced file is imported back into the session: not placed on a track, no gaps.
struct EM_ImportOptions {
    std::optional<MediaDestination> import_destination;
    std::optional<MediaLocation> import_location;
    std::optional<std::int32_t> gaps_between_clips;
    std::optional<TripleBool> import_audio_from_file;

    bool operator==(const EM_ImportOptions&) const = default;

    // Takes no arguments, because every value is fixed.
    static EM_ImportOptions create()
    {
        EM_ImportOptions options;
        options.import_destination = MediaDestination::MD_None;
        options.import_location = MediaLocation::ML_None;
        // Zero gap, written as an int32_t number.
        options.gaps_between_clips = 0;
        // Set explicitly to TB_False, so the key is sent rather than omitted.
        options.import_audio_from_file = TripleBool::TB_False;
        return options;
    }

    static constexpr auto jsonFields()
    {
        using M = EM_ImportOptions;
        constexpr auto omit = FieldRule::OmitIfAbsent;
        return std::tuple{
            field("import_destination", &M::import_destination, omit),         // 1
            field("import_location", &M::import_location, omit),               // 2
            field("gaps_between_clips", &M::gaps_between_clips, omit),         // 3
            field("import_audio_from_file", &M::import_audio_from_file, omit), // 4
        };
    }
};

} // namespace tandrel::ptsl
