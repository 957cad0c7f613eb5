/*
 * Request body of CreateNewTracks. create always asks for exactly one track, placed after the last
 * track, and takes the name, format, type, timebase and pagination from the caller. All seven
 * fields are set by create and serialised through jsonFields, while a default-constructed body
 * leaves every key out.
 */
#pragma once

#include "core/json/JsonCodec.h"
#include "protools/ptsl/PaginationRequest.h"
#include "protools/ptsl/PtslEnums.h"

#include <optional>
#include <string>
#include <utility>
#include <cstdint>

namespace tandrel::ptsl {

// Request body of CreateNewTracks: one track per request, placed after the last track.
struct CreateNewTracksRequestBody {
    std::optional<std::int32_t> number_of_tracks;
    std::optional<std::string> track_name;
    std::optional<TrackFormat> track_format;
    std::optional<TrackType> track_type;
    std::optional<TrackTimebase> track_timebase;
    std::optional<PaginationRequest> pagination_request;
    std::optional<TrackInsertionPoint> insertion_point_position;

    bool operator==(const CreateNewTracksRequestBody&) const = default;

    // Takes format before type. createTrackParams receives them in the other order and swaps them
    // when it calls here.
    static CreateNewTracksRequestBody create(std::string trackName, TrackFormat trackFormat, TrackType trackType,
                                             TrackTimebase trackTimebase, PaginationRequest paginationRequest)
    {
        CreateNewTracksRequestBody body;
        // Fixed at 1, so a body from create never asks for more than one track, and that track
        // gets the single track_name.
        body.number_of_tracks = 1;
        body.track_name = std::move(trackName);
        body.track_format = trackFormat;
        body.track_type = trackType;
        body.track_timebase = trackTimebase;
        // Passed through unchanged; createTrackParams supplies limit 0 and offset 0.
        body.pagination_request = paginationRequest;
        body.insertion_point_position = TrackInsertionPoint::TIPoint_Last;
        return body;
    }

    static constexpr auto jsonFields()
    {
        using M = CreateNewTracksRequestBody;
        constexpr auto omit = FieldRule::OmitIfAbsent;
        return std::tuple{
            field("number_of_tracks", &M::number_of_tracks, omit),                 // 1
            field("track_name", &M::track_name, omit),                             // 2
            field("track_format", &M::track_format, omit),                         // 3
            field("track_type", &M::track_type, omit),                             // 4
            field("track_timebase", &M::track_timebase, omit),                     // 5
            field("pagination_request", &M::pagination_request, omit),             // 6
            field("insertion_point_position", &M::insertion_point_position, omit), // 7
        };
    }
};

} // namespace tandrel::ptsl
