#pragma once

#include "core/json/EnumTable.h"

#include <array>
#include <string>
#include <string_view>

namespace tandrel {

// The kinds of timeline counting. Only the first three have a location kind; the others exist so
// that counter formats and requests can name them.
enum class TimelineLocationType { minutesSeconds, barsBeats, samples, feetFrames, timeCode, ticks, frames, seconds };

constexpr auto enumTable(TimelineLocationType)
{
    using E = TimelineLocationType;
    return std::array{
        EnumEntry<E>{E::minutesSeconds, "minutesSeconds", "TimelineLocationType.minutesSeconds"},
        EnumEntry<E>{E::barsBeats, "barsBeats", "TimelineLocationType.barsBeats"},
        EnumEntry<E>{E::samples, "samples", "TimelineLocationType.samples"},
        EnumEntry<E>{E::feetFrames, "feetFrames", "TimelineLocationType.feetFrames"},
        EnumEntry<E>{E::timeCode, "timeCode", "TimelineLocationType.timeCode"},
        EnumEntry<E>{E::ticks, "ticks", "TimelineLocationType.ticks"},
        EnumEntry<E>{E::frames, "frames", "TimelineLocationType.frames"},
        EnumEntry<E>{E::seconds, "seconds", "TimelineLocationType.seconds"},
    };
}

// "TimelineLocationType.barsBeats".
std::string toString(TimelineLocationType type);

// True for the kinds that can be parsed, created and compared.
constexpr bool hasLocationKind(TimelineLocationType type)
{
    return type == TimelineLocationType::minutesSeconds || type == TimelineLocationType::barsBeats
           || type == TimelineLocationType::samples;
}

// The value whose name equals the text, ignoring case (BARSBEATS gives barsBeats); raises
// ArgumentError when the text names no value.
TimelineLocationType timelineLocationTypeFromString(std::string_view text);

} // namespace tandrel
