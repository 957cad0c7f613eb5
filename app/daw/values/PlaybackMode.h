#pragma once

#include "core/json/EnumTable.h"
#include "core/json/Json.h"

#include <array>
#include <string>
#include <string_view>

namespace tandrel {

// The transport's playback mode.
enum class PlaybackMode { normal, loop, dynamicTransport, unknown };

constexpr auto enumTable(PlaybackMode)
{
    using E = PlaybackMode;
    return std::array{
        EnumEntry<E>{E::normal, "normal", "normal"},
        EnumEntry<E>{E::loop, "loop", "loop"},
        EnumEntry<E>{E::dynamicTransport, "dynamicTransport", "dynamicTransport"},
        EnumEntry<E>{E::unknown, "unknown", "unknown"},
    };
}

// The value's name.
std::string toString(PlaybackMode mode);
// The JSON form of the value itself: its name.
Json toJson(PlaybackMode mode);

} // namespace tandrel
