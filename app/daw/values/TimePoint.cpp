/*
 * Reads a clip time point from PTSL JSON, taking its timebase through the PTSL time-type mapping,
 * and prints it position first.
 */
#include "TimePoint.h"

namespace tandrel {

TimePoint TimePoint::fromJson(const Json& json)
{
    return {timebaseFromPTSLTimeTypeMember(json), json::require<std::int64_t>(json, "position")};
}

std::string TimePoint::toString() const
{
    return std::to_string(position) + " " + tandrel::toString(timeType);
}

} // namespace tandrel
