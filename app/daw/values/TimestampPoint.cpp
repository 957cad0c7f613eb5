/*
 * Reads a PTSL time stamp, taking its timebase from the time_type member, and prints it as the
 * location followed by the timebase text.
 */
#include "TimestampPoint.h"

namespace tandrel {

TimestampPoint TimestampPoint::fromJson(const Json& json)
{
    return {timebaseFromPTSLTimeTypeMember(json), json::require<std::string>(json, "location")};
}

std::string TimestampPoint::toString() const
{
    return location + " " + tandrel::toString(timeType);
}

} // namespace tandrel
