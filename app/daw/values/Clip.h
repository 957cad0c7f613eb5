#pragma once

#include "core/json/Json.h"
#include "core/json/JsonCodec.h"
#include "daw/values/ClipType.h"
#include "daw/values/TimePoint.h"
#include "daw/values/TimestampPoint.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tandrel {

// One entry of the session's clip list, read from PTSL and written back with PTSL's keys.
struct Clip {
    std::string clipId;
    std::string clipFullName;
    std::string clipRootName;
    TimePoint startPoint;
    TimePoint endPoint;
    TimePoint syncPoint;
    TimestampPoint originalTimestampPoint;
    TimestampPoint userTimestampPoint;
    ClipType clipType = ClipType::unknown;
    std::string fileId; // empty when PTSL gave none
    std::optional<TimePoint> srcStartPoint;
    std::optional<TimePoint> srcEndPoint;
    std::int64_t transposeSemitones = 0;
    std::int64_t transposeCents = 0;

    // Clips are the same clip when their ids match, whatever else differs.
    bool operator==(const Clip& other) const { return clipId == other.clipId; }

    static constexpr auto jsonFields()
    {
        return std::tuple{
            field("clip_id", &Clip::clipId),
            field("clip_full_name", &Clip::clipFullName),
            field("clip_root_name", &Clip::clipRootName),
            field("start_point", &Clip::startPoint),
            field("end_point", &Clip::endPoint),
            field("sync_point", &Clip::syncPoint),
            field("original_timestamp_point", &Clip::originalTimestampPoint),
            field("user_timestamp_point", &Clip::userTimestampPoint),
            field("clip_type", &Clip::clipType),
            field("file_id", &Clip::fileId),
            field("src_start_point", &Clip::srcStartPoint),
            field("src_end_point", &Clip::srcEndPoint),
            field("transpose_semitones", &Clip::transposeSemitones),
            field("transpose_cents", &Clip::transposeCents),
        };
    }

    // The snake_case keys above; time types and the clip type by the application's own names.
    Json toJson() const { return recordToJson(*this); }
    // Reads one item of PTSL's clip list.
    static Clip fromJson(const Json& json);

    // "Gtr_01 (Audio)".
    std::string toString() const;
};

} // namespace tandrel
