/*
 * Converts timebases to display text and JSON. It reads them back either from enum names in any
 * case or from PTSL time-type names, which must match exactly. Anything unrecognised becomes
 * unknown.
 */
#include "Timebase.h"

#include "core/json/JsonCodec.h"
#include "daw/values/TextMatching.h"

#include <utility>

namespace tandrel {

std::string toString(Timebase timebase)
{
    return std::string(enumText(timebase));
}

Json toJson(Timebase timebase)
{
    return std::string(enumText(timebase));
}

Timebase timebaseFromString(std::string_view text)
{
    // Unlike the quantize readers, an unrecognised name gives unknown silently, with no log line.
    return enumFromNameIgnoringCase<Timebase>(text).value_or(Timebase::unknown);
}

Timebase timebaseFromPTSLTimeType(std::string_view text)
{
    // Both the BTType_ and TLType_ spellings of samples and ticks map to the same value. No PTSL
    // name yields none, so it can only come from timebaseFromString.
    static constexpr std::pair<std::string_view, Timebase> kTimeTypes[] = {
        {"BTType_Samples", Timebase::samples},      {"TLType_Samples", Timebase::samples},
        {"BTType_Ticks", Timebase::ticks},          {"TLType_Ticks", Timebase::ticks},
        {"TLType_BarsBeats", Timebase::barsBeats},  {"TLType_MinSecs", Timebase::minutesSeconds},
        {"TLType_TimeCode", Timebase::timeCode},    {"TLType_FeetFrames", Timebase::feetFrames},
        {"TLType_Frames", Timebase::frames},        {"TLType_Seconds", Timebase::seconds},
    };
    for (const auto& [name, timebase] : kTimeTypes)
        if (name == text)
            return timebase;
    return Timebase::unknown;
}

Timebase timebaseFromPTSLTimeTypeMember(const Json& object)
{
    const auto name = json::optional<std::string>(object, "time_type");
    return name ? timebaseFromPTSLTimeType(*name) : Timebase::unknown;
}

} // namespace tandrel
