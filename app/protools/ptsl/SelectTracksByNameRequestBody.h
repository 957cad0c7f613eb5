/*
 * Describes a SelectTracksByName body: the list of track names plus an optional selection mode and
 * an optional pagination request. create() sets all three, and jsonFields() writes them in tag
 * order.
 */
#pragma once

#include "core/json/JsonCodec.h"
#include "protools/ptsl/PaginationRequest.h"
#include "protools/ptsl/PtslEnums.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tandrel::ptsl {

// Request body of SelectTracksByName.
struct SelectTracksByNameRequestBody {
    // This is not optional and has no omission rule, so it is always produced. Only the writer's
    // empty-list pass removes it when no names are given.
    std::vector<std::string> track_names;
    std::optional<SelectionMode> selection_mode;
    std::optional<PaginationRequest> pagination_request;

    bool operator==(const SelectTracksByNameRequestBody&) const = default;

    // create() never leaves selection_mode or pagination_request unset, so both are always
    // written.
    static SelectTracksByNameRequestBody create(std::vector<std::string> trackNames, SelectionMode selectionMode,
                                                PaginationRequest paginationRequest)
    {
        SelectTracksByNameRequestBody body;
        body.track_names = std::move(trackNames);
        body.selection_mode = selectionMode;
        body.pagination_request = paginationRequest;
        return body;
    }

    static constexpr auto jsonFields()
    {
        using M = SelectTracksByNameRequestBody;
        return std::tuple{
            field("track_names", &M::track_names),                                        // 1
            field("selection_mode", &M::selection_mode, FieldRule::OmitIfAbsent),         // 2
            field("pagination_request", &M::pagination_request, FieldRule::OmitIfAbsent), // 3
        };
    }
};

} // namespace tandrel::ptsl
