#pragma once

#include "core/json/EnumTable.h"
#include "core/json/Json.h"

#include <array>
#include <string>
#include <string_view>

namespace tandrel {

// The channel format of a track.
enum class TrackFormat { unknown, mono, stereo };

constexpr auto enumTable(TrackFormat)
{
    using E = TrackFormat;
    return std::array{
        EnumEntry<E>{E::unknown, "unknown", "Unknown"},
        EnumEntry<E>{E::mono, "mono", "Mono"},
        EnumEntry<E>{E::stereo, "stereo", "Stereo"},
    };
}

std::string toString(TrackFormat format);
// The JSON form of the value itself: its text form.
Json toJson(TrackFormat format);

// "mono" or "stereo" in any case; unknown otherwise.
TrackFormat trackFormatFromString(std::string_view text);

} // namespace tandrel
