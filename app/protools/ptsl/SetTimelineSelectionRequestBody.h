/*
 * Builds the SetTimelineSelection body from eight optional fields: five time texts, two roll
 * switches and the location type. create() takes plain values and wraps every one of them.
 * jsonFields() writes them in tag order, and all of them use the OmitIfAbsent rule through one
 * local constant.
 */
#pragma once

#include "core/json/JsonCodec.h"
#include "protools/ptsl/PtslEnums.h"

#include <optional>
#include <string>
#include <utility>

namespace tandrel::ptsl {

// Request body of SetTimelineSelection. Video and satellite updates are left to Pro Tools.
struct SetTimelineSelectionRequestBody {
    // Time values are stored as text exactly as given; nothing here parses or checks them.
    std::optional<std::string> play_start_marker_time;
    std::optional<std::string> in_time;
    std::optional<std::string> out_time;
    std::optional<std::string> pre_roll_start_time;
    std::optional<std::string> post_roll_stop_time;
    std::optional<TripleBool> pre_roll_enabled;
    std::optional<TripleBool> post_roll_enabled;
    std::optional<TimelineLocationType> location_type;

    bool operator==(const SetTimelineSelectionRequestBody&) const = default;

    // create() sets all eight fields, so every one is written, including empty strings. A partial
    // update needs a default-constructed body with only the wanted fields set.
    static SetTimelineSelectionRequestBody create(std::string playStartMarkerTime, std::string inTime,
                                                  std::string outTime, std::string preRollStartTime,
                                                  std::string postRollStopTime, TripleBool preRollEnabled,
                                                  TripleBool postRollEnabled, TimelineLocationType locationType)
    {
        SetTimelineSelectionRequestBody body;
        body.play_start_marker_time = std::move(playStartMarkerTime);
        body.in_time = std::move(inTime);
        body.out_time = std::move(outTime);
        body.pre_roll_start_time = std::move(preRollStartTime);
        body.post_roll_stop_time = std::move(postRollStopTime);
        body.pre_roll_enabled = preRollEnabled;
        body.post_roll_enabled = postRollEnabled;
        body.location_type = locationType;
        return body;
    }

    static constexpr auto jsonFields()
    {
        using M = SetTimelineSelectionRequestBody;
        // One constant keeps all eight fields on the same rule, so changing it changes every field
        // at once.
        constexpr auto omit = FieldRule::OmitIfAbsent;
        // Tags 8 and 9 have no field here, so location_type comes straight after
        // post_roll_enabled.
        return std::tuple{
            field("play_start_marker_time", &M::play_start_marker_time, omit), // 1
            field("in_time", &M::in_time, omit),                               // 2
            field("out_time", &M::out_time, omit),                             // 3
            field("pre_roll_start_time", &M::pre_roll_start_time, omit),       // 4
            field("post_roll_stop_time", &M::post_roll_stop_time, omit),       // 5
            field("pre_roll_enabled", &M::pre_roll_enabled, omit),             // 6
            field("post_roll_enabled", &M::post_roll_enabled, omit),           // 7
            field("location_type", &M::location_type, omit),                   // 10
        };
    }
};

} // namespace tandrel::ptsl
