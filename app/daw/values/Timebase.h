#pragma once

#include "core/json/EnumTable.h"
#include "core/json/Json.h"

#include <array>
#include <string>
#include <string_view>

namespace tandrel {

// A timebase: of a track, or the time type of a clip's time point.
enum class Timebase { unknown, samples, ticks, none, barsBeats, minutesSeconds, timeCode, feetFrames, frames, seconds };

constexpr auto enumTable(Timebase)
{
    using E = Timebase;
    return std::array{
        EnumEntry<E>{E::unknown, "unknown", "Unknown"},
        EnumEntry<E>{E::samples, "samples", "Samples"},
        EnumEntry<E>{E::ticks, "ticks", "Ticks"},
        EnumEntry<E>{E::none, "none", "None"},
        EnumEntry<E>{E::barsBeats, "barsBeats", "Bars/Beats"},
        EnumEntry<E>{E::minutesSeconds, "minutesSeconds", "Minutes/Seconds"},
        EnumEntry<E>{E::timeCode, "timeCode", "Time Code"},
        EnumEntry<E>{E::feetFrames, "feetFrames", "Feet/Frames"},
        EnumEntry<E>{E::frames, "frames", "Frames"},
        EnumEntry<E>{E::seconds, "seconds", "Seconds"},
    };
}

std::string toString(Timebase timebase);
// The JSON form of the value itself: its text form.
Json toJson(Timebase timebase);

// A value's name in any case ("barsbeats"); unknown otherwise.
Timebase timebaseFromString(std::string_view text);
// PTSL's time type names ("TLType_Samples", "BTType_Ticks", ...); unknown otherwise.
Timebase timebaseFromPTSLTimeType(std::string_view text);
// The PTSL time type under "time_type" of a PTSL object; missing or null reads as unknown, a
// value that is not a text raises FormatError.
Timebase timebaseFromPTSLTimeTypeMember(const Json& object);

} // namespace tandrel
