#pragma once

#include "core/json/EnumTable.h"
#include "core/json/Json.h"

#include <array>
#include <string>
#include <string_view>

namespace tandrel {

// The kind of a DAW track.
enum class TrackType { unknown, audio, midi, aux, group, master, instrument, folder, routingFolder };

constexpr auto enumTable(TrackType)
{
    using E = TrackType;
    return std::array{
        EnumEntry<E>{E::unknown, "unknown", "Unknown"},
        EnumEntry<E>{E::audio, "audio", "Audio"},
        EnumEntry<E>{E::midi, "midi", "MIDI"},
        EnumEntry<E>{E::aux, "aux", "Aux"},
        EnumEntry<E>{E::group, "group", "Group"},
        EnumEntry<E>{E::master, "master", "Master"},
        EnumEntry<E>{E::instrument, "instrument", "Instrument"},
        EnumEntry<E>{E::folder, "folder", "Folder"},
        EnumEntry<E>{E::routingFolder, "routingFolder", "Routing Folder"},
    };
}

// "Routing Folder".
std::string toString(TrackType type);
// The JSON form of the value itself: its text form.
Json toJson(TrackType type);

// The first kind whose word the lower-cased text contains, tried in the order audio, midi,
// instrument, aux, master, folder, group; unknown when none (no text gives routingFolder).
TrackType trackTypeFromString(std::string_view text);

} // namespace tandrel
