#pragma once

#include "core/json/Json.h"
#include "core/json/JsonCodec.h"
#include "daw/values/Timebase.h"

#include <string>

namespace tandrel {

// A clip's time stamp: a location text as Pro Tools wrote it, and its timebase.
struct TimestampPoint {
    Timebase timeType = Timebase::unknown;
    std::string location;

    bool operator==(const TimestampPoint&) const = default;

    // Written as {"time_type": the timebase's name, "location"}.
    static constexpr auto jsonFields()
    {
        return std::tuple{field("time_type", &TimestampPoint::timeType),
                          field("location", &TimestampPoint::location)};
    }

    Json toJson() const { return recordToJson(*this); }
    // Reads PTSL's {"time_type", "location"}; the location is a required text.
    static TimestampPoint fromJson(const Json& json);

    // "<location> Samples".
    std::string toString() const;
};

} // namespace tandrel
