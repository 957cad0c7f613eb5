#pragma once

#include "core/json/JsonCodec.h"
#include "protools/ptsl/PtslEnums.h"

#include <optional>
#include <string>

namespace tandrel::ptsl {

// Request body of SetMainCounterFormat: the main counter's new format. The time scale is left unset.
struct SetMainCounterFormatRequestBody {
    std::optional<TimelineLocationType> location_type;

    bool operator==(const SetMainCounterFormatRequestBody&) const = default;

    static SetMainCounterFormatRequestBody create(TimelineLocationType locationType)
    {
        SetMainCounterFormatRequestBody body;
        body.location_type = locationType;
        return body;
    }

    static constexpr auto jsonFields()
    {
        using M = SetMainCounterFormatRequestBody;
        return std::tuple{field("location_type", &M::location_type, FieldRule::OmitIfAbsent)}; // 2
    }
};

} // namespace tandrel::ptsl
