/*
 * Gathers what one mix export sends: the output name and file type, the audio format, the
 * destination, the source list, optional encoder settings and the start and end of the span.
 * create fills the members and leaves only audio_encoding_options possibly unset. jsonFields then
 * hands each member to the codec under its schema key. mix_source_list is the one member that is a
 * plain vector, and its field carries no OmitIfAbsent rule, unlike all the others.
 */
#pragma once

#include "core/json/JsonCodec.h"
#include "protools/ptsl/AudioEncodingOptions.h"
#include "protools/ptsl/EM_AudioInfo.h"
#include "protools/ptsl/EM_LocationInfo.h"
#include "protools/ptsl/EM_SourceInfo.h"
#include "protools/ptsl/PtslEnums.h"
#include "protools/ptsl/TimelineLocation.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tandrel::ptsl {

// Request body of ExportMix. Presets, video and Dolby Atmos settings are never set.
struct ExportMixRequestBody {
    std::optional<std::string> file_name;
    std::optional<EM_FileType> file_type;
    std::optional<EM_AudioInfo> audio_info;
    std::optional<EM_LocationInfo> location_info;
    std::optional<TripleBool> offline_bounce;
    // No sources is held as an empty vector, not as an absent member. This field is the only one
    // below without an omit rule.
    std::vector<EM_SourceInfo> mix_source_list;
    std::optional<AudioEncodingOptions> audio_encoding_options;
    std::optional<TimelineLocation> start_time;
    std::optional<TimelineLocation> end_time;

    bool operator==(const ExportMixRequestBody&) const = default;

    static ExportMixRequestBody create(std::string fileName, EM_FileType fileType, EM_AudioInfo audioInfo,
                                       EM_LocationInfo locationInfo, TripleBool offlineBounce,
                                       std::vector<EM_SourceInfo> mixSourceList,
                                       std::optional<AudioEncodingOptions> audioEncodingOptions,
                                       TimelineLocation startTime, TimelineLocation endTime)
    {
        ExportMixRequestBody body;
        body.file_name = std::move(fileName);
        body.file_type = fileType;
        body.audio_info = std::move(audioInfo);
        body.location_info = std::move(locationInfo);
        body.offline_bounce = offlineBounce;
        body.mix_source_list = std::move(mixSourceList);
        // std::nullopt here leaves the member unset, so its key is dropped from the JSON.
        body.audio_encoding_options = std::move(audioEncodingOptions);
        body.start_time = std::move(startTime);
        body.end_time = std::move(endTime);
        return body;
    }

    static constexpr auto jsonFields()
    {
        using M = ExportMixRequestBody;
        constexpr auto omit = FieldRule::OmitIfAbsent;
        // The keys must match the schema's spelling exactly. The trailing numbers are comments and
        // are not read by any code.
        return std::tuple{
            field("file_name", &M::file_name, omit),                           // 2
            field("file_type", &M::file_type, omit),                           // 3
            field("audio_info", &M::audio_info, omit),                         // 5
            field("location_info", &M::location_info, omit),                   // 7
            field("offline_bounce", &M::offline_bounce, omit),                 // 9
            field("mix_source_list", &M::mix_source_list),                     // 10
            field("audio_encoding_options", &M::audio_encoding_options, omit), // 11
            field("start_time", &M::start_time, omit),                         // 12
            field("end_time", &M::end_time, omit),                             // 13
        };
    }
};

} // namespace tandrel::ptsl
