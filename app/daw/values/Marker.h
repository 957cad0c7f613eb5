#pragma once

#include "core/json/Json.h"
#include "core/json/JsonCodec.h"
#include "daw/values/TimelineLocation.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tandrel {

// One memory location of the session.
struct Marker {
    std::int64_t id = 0;
    std::string name;
    TimelineLocation location;
    std::optional<TimelineLocation> endLocation;

    bool operator==(const Marker&) const = default;

    // Written as {"id", "name", "location": map, "endLocation": map or null}.
    static constexpr auto jsonFields()
    {
        return std::tuple{field("id", &Marker::id), field("name", &Marker::name),
                          field("location", &Marker::location), field("endLocation", &Marker::endLocation)};
    }

    Json toJson() const { return recordToJson(*this); }
    // Reads PTSL's memory location: "number", "name", "start_time" and an optional "end_time",
    // the times by their text with the kind picked from the text.
    static Marker fromJson(const Json& json);
};

} // namespace tandrel
