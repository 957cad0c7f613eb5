/*
 * Carries optional MP3 encoder settings for a compressed export. Its single field stays empty on a
 * default-constructed value, so only create produces options that hold MP3 settings.
 */
#pragma once

#include "core/json/JsonCodec.h"
#include "protools/ptsl/MP3EncodingOptions.h"

#include <optional>
#include <string>

namespace tandrel::ptsl {

// Encoder settings of a compressed export.
struct AudioEncodingOptions {
    std::optional<MP3EncodingOptions> encoding_options_mp3;

    bool operator==(const AudioEncodingOptions&) const = default;

    static AudioEncodingOptions create(MP3EncodingOptions mp3Options)
    {
        AudioEncodingOptions options;
        options.encoding_options_mp3 = mp3Options;
        return options;
    }

    static constexpr auto jsonFields()
    {
        using M = AudioEncodingOptions;
        // Under OmitIfAbsent, an empty optional leaves the key out entirely, so default options
        // serialise with no fields.
        return std::tuple{field("encoding_options_mp3", &M::encoding_options_mp3, FieldRule::OmitIfAbsent)}; // 1
    }
};

} // namespace tandrel::ptsl
