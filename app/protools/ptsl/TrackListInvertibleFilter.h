/*
 * Models one filter entry for a track-list request. create() fixes it to TrackListFilter::All, not
 * inverted, and jsonFields() writes both members in tag order.
 */
#pragma once

#include "core/json/JsonCodec.h"
#include "protools/ptsl/PtslEnums.h"

#include <optional>
#include <string>

namespace tandrel::ptsl {

// One track-list filter; the application only ever asks for all tracks.
struct TrackListInvertibleFilter {
    std::optional<TrackListFilter> filter;
    std::optional<bool> is_inverted;

    bool operator==(const TrackListInvertibleFilter&) const = default;

    static TrackListInvertibleFilter create()
    {
        TrackListInvertibleFilter result;
        result.filter = TrackListFilter::All;
        // This is set to false explicitly, so it is written rather than left out.
        result.is_inverted = false;
        return result;
    }

    static constexpr auto jsonFields()
    {
        using M = TrackListInvertibleFilter;
        return std::tuple{
            field("filter", &M::filter, FieldRule::OmitIfAbsent),           // 1
            field("is_inverted", &M::is_inverted, FieldRule::OmitIfAbsent), // 2
        };
    }
};

} // namespace tandrel::ptsl
