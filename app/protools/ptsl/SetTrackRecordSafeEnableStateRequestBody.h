/*
 * Holds the SetTrackRecordSafeEnableState body: a list of track names and the new enabled flag.
 * create() sets both, and jsonFields() writes them in tag order.
 */
#pragma once

#include "core/json/JsonCodec.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tandrel::ptsl {

// Request body of SetTrackRecordSafeEnableState: the named tracks and the new state.
struct SetTrackRecordSafeEnableStateRequestBody {
    // This has no omission rule and is always produced; an empty list is removed only by the
    // writer's empty-list pass.
    std::vector<std::string> track_names;
    std::optional<bool> enabled;

    bool operator==(const SetTrackRecordSafeEnableStateRequestBody&) const = default;

    static SetTrackRecordSafeEnableStateRequestBody create(std::vector<std::string> trackNames, bool isEnabled)
    {
        SetTrackRecordSafeEnableStateRequestBody body;
        body.track_names = std::move(trackNames);
        // A false flag is still written, because the optional holds a value.
        body.enabled = isEnabled;
        return body;
    }

    static constexpr auto jsonFields()
    {
        using M = SetTrackRecordSafeEnableStateRequestBody;
        return std::tuple{
            field("track_names", &M::track_names),                  // 1
            field("enabled", &M::enabled, FieldRule::OmitIfAbsent), // 2
        };
    }
};

} // namespace tandrel::ptsl
