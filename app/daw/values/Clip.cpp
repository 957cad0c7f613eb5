/*
 * Reads one clip record from JSON and throws through the json helpers when the record or a
 * required member is missing or has the wrong type. The ids, names and the five point objects are
 * required. The clip type, file id, source points and transpose values are optional and fall back
 * to unknown, empty, nullopt and 0. toString joins the full name with the clip type's text.
 */
#include "Clip.h"

namespace tandrel {

namespace {

// Unlike readOptionalPoint, a null member is not accepted here: it fails the object check and
// throws.
const Json& requireObject(const Json& json, std::string_view key)
{
    const Json* member = json::find(json, key);
    if (!member)
        json::throwMissing(key);
    if (!member->is_object())
        json::throwNotObject(key, *member);
    return *member;
}

template <class Point>
Point readPoint(const Json& json, std::string_view key)
{
    return Point::fromJson(requireObject(json, key));
}

// Absent and null both give nullopt; any other non-object throws.
std::optional<TimePoint> readOptionalPoint(const Json& json, std::string_view key)
{
    const Json* member = json::find(json, key);
    if (!member || member->is_null())
        return std::nullopt;
    if (!member->is_object())
        json::throwNotObject(key, *member);
    return TimePoint::fromJson(*member);
}

// PTSL's clip types; anything else (or none) is unknown.
ClipType readClipType(const Json& json)
{
    const auto name = json::optional<std::string>(json, "clip_type");
    if (name == "CType_Audio")
        return ClipType::audio;
    if (name == "CType_MIDI")
        return ClipType::midi;
    // A missing clip_type reads as an empty optional, which matches neither name.
    return ClipType::unknown;
}

} // namespace

// A missing required member throws part way through, so a partly filled Clip is never returned.
Clip Clip::fromJson(const Json& json)
{
    if (!json.is_object())
        json::throwNotObject("clip", json);
    Clip clip;
    clip.clipId = json::require<std::string>(json, "clip_id");
    clip.clipFullName = json::require<std::string>(json, "clip_full_name");
    clip.clipRootName = json::require<std::string>(json, "clip_root_name");
    clip.startPoint = readPoint<TimePoint>(json, "start_point");
    clip.endPoint = readPoint<TimePoint>(json, "end_point");
    clip.syncPoint = readPoint<TimePoint>(json, "sync_point");
    clip.originalTimestampPoint = readPoint<TimestampPoint>(json, "original_timestamp_point");
    clip.userTimestampPoint = readPoint<TimestampPoint>(json, "user_timestamp_point");
    clip.clipType = readClipType(json);
    clip.fileId = json::valueOr<std::string>(json, "file_id", {});
    clip.srcStartPoint = readOptionalPoint(json, "src_start_point");
    clip.srcEndPoint = readOptionalPoint(json, "src_end_point");
    clip.transposeSemitones = json::valueOr<std::int64_t>(json, "transpose_semitones", 0);
    clip.transposeCents = json::valueOr<std::int64_t>(json, "transpose_cents", 0);
    return clip;
}

std::string Clip::toString() const
{
    return clipFullName + " (" + tandrel::toString(clipType) + ")";
}

} // namespace tandrel
