/*
 * Pairs the text of a timeline location with its location kind. create() sets both, and
 * jsonFields() writes location, then time_type, leaving each out only while it is unset.
 */
#pragma once

#include "core/json/JsonCodec.h"
#include "protools/ptsl/PtslEnums.h"

#include <optional>
#include <string>
#include <utility>

namespace tandrel::ptsl {

// A position on the timeline as PTSL takes it: the location text and its kind.
struct TimelineLocation {
    std::optional<std::string> location;
    std::optional<TimelineLocationType> time_type;

    bool operator==(const TimelineLocation&) const = default;

    // The text is moved in as given and is not checked against timeType, so the two can disagree.
    static TimelineLocation create(std::string locationText, TimelineLocationType timeType)
    {
        TimelineLocation result;
        result.location = std::move(locationText);
        result.time_type = timeType;
        return result;
    }

    static constexpr auto jsonFields()
    {
        using M = TimelineLocation;
        return std::tuple{
            field("location", &M::location, FieldRule::OmitIfAbsent),   // 1
            field("time_type", &M::time_type, FieldRule::OmitIfAbsent), // 2
        };
    }
};

} // namespace tandrel::ptsl
