#pragma once

#include "core/json/Json.h"
#include "core/json/JsonCodec.h"
#include "daw/values/Timebase.h"

#include <cstdint>
#include <string>

namespace tandrel {

// A point of a clip counted in one timebase.
struct TimePoint {
    Timebase timeType = Timebase::unknown;
    std::int64_t position = 0;

    bool operator==(const TimePoint&) const = default;

    // Written as {"time_type": the timebase's name, "position"}.
    static constexpr auto jsonFields()
    {
        return std::tuple{field("time_type", &TimePoint::timeType), field("position", &TimePoint::position)};
    }

    Json toJson() const { return recordToJson(*this); }
    // Reads PTSL's {"time_type": "TLType_Samples", "position": 1024}; the position is a required
    // integer, a missing time type reads as unknown.
    static TimePoint fromJson(const Json& json);

    // "1024 Samples".
    std::string toString() const;
};

} // namespace tandrel
