/*
 * Converts between the domain's timeline locations and sample rates and the PTSL forms. Locations
 * go out as their own text plus a PTSL counting kind. Sample rates go out as one of three PTSL
 * rates and come back from PTSL text by a substring search. The conversions that cannot map a
 * value raise ArgumentError, except the outgoing sample rate, which logs and falls back.
 */
#include "ProToolsConversions.h"

#include "core/errors/AppError.h"
#include "core/log/LogService.h"

#include <array>
#include <utility>

namespace tandrel {

std::string ptslLocationText(const TimelineLocation& location)
{
    // The text is sent exactly as toString gives it, with no reformatting for PTSL.
    return location.toString();
}

ptsl::TimelineLocationType toPtslLocationType(TimelineLocationType type)
{
    using P = ptsl::TimelineLocationType;
    switch (type) {
    case TimelineLocationType::minutesSeconds: return P::TLType_MinSecs;
    case TimelineLocationType::barsBeats: return P::TLType_BarsBeats;
    case TimelineLocationType::samples: return P::TLType_Samples;
    case TimelineLocationType::feetFrames: return P::TLType_FeetFrames;
    case TimelineLocationType::timeCode: return P::TLType_TimeCode;
    case TimelineLocationType::ticks: return P::TLType_Ticks;
    case TimelineLocationType::frames: return P::TLType_Frames;
    case TimelineLocationType::seconds: return P::TLType_Seconds;
    }
    // Reached only for a value outside the eight enumerators.
    throw ArgumentError("Unknown timeline location type");
}

ptsl::TimelineLocationType ptslLocationTypeOf(const TimelineLocation& location)
{
    return toPtslLocationType(location.type());
}

ptsl::TimelineLocation ProToolsSDKUtils::timelineLocationToPtsl(const TimelineLocation& location)
{
    return ptsl::TimelineLocation::create(ptslLocationText(location), ptslLocationTypeOf(location));
}

ptsl::SampleRate ProToolsSDKUtils::toPtslSampleRate(SampleRate rate)
{
    switch (rate) {
    case SampleRate::rate44100: return ptsl::SampleRate::SR_44100;
    case SampleRate::rate48000: return ptsl::SampleRate::SR_48000;
    case SampleRate::rate96000: return ptsl::SampleRate::SR_96000;
    // 88.2, 176.4 and 192 kHz land here. For example, rate88200 is logged as an error and sent as
    // SR_44100.
    default: break;
    }
    LogService::e("Unknown sample rate: " + toString(rate) + ", defaulting to 44.1");
    return ptsl::SampleRate::SR_44100;
}

SampleRate convertPtslToSampleRate(std::string_view text)
{
    // 88200 before 96000 and so on: the order in which the texts are tested is fixed.
    static constexpr std::array<std::pair<std::string_view, SampleRate>, 6> rates{{
        {"44100", SampleRate::rate44100},
        {"48000", SampleRate::rate48000},
        {"88200", SampleRate::rate88200},
        {"96000", SampleRate::rate96000},
        {"176400", SampleRate::rate176400},
        {"192000", SampleRate::rate192000},
    }};
    // A substring search, so the first entry found anywhere in the text wins. "SR_192000" fails
    // the five earlier tests and matches 192000, and "48000.0" gives rate48000.
    for (const auto& [digits, rate] : rates)
        if (text.find(digits) != std::string_view::npos)
            return rate;
    // Empty text, or text containing none of the six digit strings, ends here.
    throw ArgumentError("Unknown PTSL sample rate: " + std::string(text));
}

} // namespace tandrel
