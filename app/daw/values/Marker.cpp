/*
 * Builds a Marker from a PTSL memory-location object, reading each time's kind from its own text
 * through TimelineLocation::parseAutoType.
 */
#include "Marker.h"

namespace tandrel {

Marker Marker::fromJson(const Json& json)
{
    Marker marker;
    marker.id = json::require<std::int64_t>(json, "number");
    marker.name = json::require<std::string>(json, "name");
    marker.location = TimelineLocation::parseAutoType(json::require<std::string>(json, "start_time"));
    // With no end_time, endLocation stays empty and the marker is a single point.
    if (const auto end = json::optional<std::string>(json, "end_time"))
        marker.endLocation = TimelineLocation::parseAutoType(*end);
    return marker;
}

} // namespace tandrel
