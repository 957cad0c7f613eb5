/*
 * Request body of the BounceTrack command, held as optional fields that jsonFields maps to JSON
 * keys. create fills all nine fields, so a created body writes every key, while a
 * default-constructed one writes none. The audio settings nest an EM_AudioInfo, built with its
 * frame and delivery fields for this command.
 */
#pragma once

#include "core/json/JsonCodec.h"
#include "protools/ptsl/EM_AudioInfo.h"
#include "protools/ptsl/EM_LocationInfo.h"
#include "protools/ptsl/PtslEnums.h"
#include "protools/ptsl/TimelineLocation.h"

#include <optional>
#include <string>
#include <utility>

namespace tandrel::ptsl {

// Request body of BounceTrack. The preset path is always sent, empty: no bounce preset.
struct BounceTrackRequestBody {
    std::optional<std::string> preset_path;
    std::optional<std::string> file_name_prefix;
    std::optional<EM_FileType> file_type;
    std::optional<EM_AudioInfo> audio_info;
    std::optional<EM_LocationInfo> location_info;
    std::optional<TripleBool> offline_bounce;
    std::optional<std::string> src_track_id;
    std::optional<TimelineLocation> in_location;
    std::optional<TimelineLocation> out_location;

    bool operator==(const BounceTrackRequestBody&) const = default;

    // The string and struct arguments are taken by value and moved into the body, so temporaries
    // are passed without an extra copy.
    static BounceTrackRequestBody create(std::string fileNamePrefix, EM_FileType fileType, EM_AudioInfo audioInfo,
                                         EM_LocationInfo locationInfo, TripleBool offlineBounce,
                                         std::string srcTrackId, TimelineLocation inLocation,
                                         TimelineLocation outLocation)
    {
        BounceTrackRequestBody body;
        // Set to an empty string rather than left as nullopt, so the key is still written, with an
        // empty value, instead of being omitted.
        body.preset_path = std::string();
        body.file_name_prefix = std::move(fileNamePrefix);
        body.file_type = fileType;
        body.audio_info = std::move(audioInfo);
        body.location_info = std::move(locationInfo);
        body.offline_bounce = offlineBounce;
        // The source track is named here by its id, unlike the rename request, which finds its
        // track by name.
        body.src_track_id = std::move(srcTrackId);
        body.in_location = std::move(inLocation);
        body.out_location = std::move(outLocation);
        return body;
    }

    static constexpr auto jsonFields()
    {
        using M = BounceTrackRequestBody;
        constexpr auto omit = FieldRule::OmitIfAbsent;
        return std::tuple{
            field("preset_path", &M::preset_path, omit),           // 1
            field("file_name_prefix", &M::file_name_prefix, omit), // 2
            field("file_type", &M::file_type, omit),               // 3
            field("audio_info", &M::audio_info, omit),             // 4
            field("location_info", &M::location_info, omit),       // 5
            field("offline_bounce", &M::offline_bounce, omit),     // 6
            field("src_track_id", &M::src_track_id, omit),         // 8
            field("in_location", &M::in_location, omit),           // 9
            field("out_location", &M::out_location, omit),         // 10
        };
    }
};

} // namespace tandrel::ptsl
