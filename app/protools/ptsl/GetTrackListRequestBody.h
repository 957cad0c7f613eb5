/*
 * Asks for the tracks that match a list of invertible filters, one page at a time. create always
 * marks the list additive and always attaches a pagination request, so a body from create writes
 * all three keys. Passing PaginationRequest::create() with its zeros asks for every track.
 */
#pragma once

#include "core/json/JsonCodec.h"
#include "protools/ptsl/PaginationRequest.h"
#include "protools/ptsl/TrackListInvertibleFilter.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tandrel::ptsl {

// Request body of GetTrackList. The old page_limit field is left unset.
struct GetTrackListRequestBody {
    // A plain vector whose field has no omit rule, so an empty filter list is still a present
    // member.
    std::vector<TrackListInvertibleFilter> track_filter_list;
    std::optional<bool> is_filter_list_additive;
    std::optional<PaginationRequest> pagination_request;

    bool operator==(const GetTrackListRequestBody&) const = default;

    static GetTrackListRequestBody create(std::vector<TrackListInvertibleFilter> filters,
                                          PaginationRequest paginationRequest)
    {
        GetTrackListRequestBody body;
        body.track_filter_list = std::move(filters);
        body.is_filter_list_additive = true;
        body.pagination_request = paginationRequest;
        return body;
    }

    static constexpr auto jsonFields()
    {
        using M = GetTrackListRequestBody;
        return std::tuple{
            field("track_filter_list", &M::track_filter_list),                                      // 2
            field("is_filter_list_additive", &M::is_filter_list_additive, FieldRule::OmitIfAbsent), // 3
            field("pagination_request", &M::pagination_request, FieldRule::OmitIfAbsent),           // 4
        };
    }
};

} // namespace tandrel::ptsl
