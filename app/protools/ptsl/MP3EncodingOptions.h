/*
 * Holds the bit rate and quality for an MP3 export. create fills both with the only values their
 * enums list, 320 kbps constant and the highest quality, so there is nothing to choose.
 */
#pragma once

#include "core/json/JsonCodec.h"
#include "protools/ptsl/PtslEnums.h"

#include <optional>
#include <string>

namespace tandrel::ptsl {

// MP3 encoding: always the best the encoder offers.
struct MP3EncodingOptions {
    std::optional<MP3EncodingOptionsConstantBitRate> bit_rate;
    std::optional<MP3EncodingOptionsQuality> quality;

    bool operator==(const MP3EncodingOptions&) const = default;

    static MP3EncodingOptions create()
    {
        MP3EncodingOptions options;
        // Each of these enums lists a single value, so no other rate or quality can be written by
        // name.
        options.bit_rate = MP3EncodingOptionsConstantBitRate::MP3EOCBRate_320kbps;
        options.quality = MP3EncodingOptionsQuality::MP3EOQuality_Highest;
        return options;
    }

    static constexpr auto jsonFields()
    {
        using M = MP3EncodingOptions;
        return std::tuple{
            field("bit_rate", &M::bit_rate, FieldRule::OmitIfAbsent), // 1
            field("quality", &M::quality, FieldRule::OmitIfAbsent),   // 2
        };
    }
};

} // namespace tandrel::ptsl
