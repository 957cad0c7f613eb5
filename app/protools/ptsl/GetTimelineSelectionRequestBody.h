#pragma once

#include "core/json/JsonCodec.h"
#include "protools/ptsl/PtslEnums.h"

#include <optional>
#include <string>

namespace tandrel::ptsl {

// Request body of GetTimelineSelection: the type in which the selection is reported. The time scale is left unset.
struct GetTimelineSelectionRequestBody {
    std::optional<TimelineLocationType> location_type;

    bool operator==(const GetTimelineSelectionRequestBody&) const = default;

    static GetTimelineSelectionRequestBody create(TimelineLocationType locationType)
    {
        GetTimelineSelectionRequestBody body;
        body.location_type = locationType;
        return body;
    }

    static constexpr auto jsonFields()
    {
        using M = GetTimelineSelectionRequestBody;
        return std::tuple{field("location_type", &M::location_type, FieldRule::OmitIfAbsent)}; // 2
    }
};

} // namespace tandrel::ptsl
