/*
 * Builds, validates and serialises a timeline selection. The constructor checks the kinds and the
 * roll order. toJson writes each location as its text, and fromJson parses those texts back,
 * picking each kind from its text, then hands them to the same constructor.
 */
#include "TimelineSelection.h"

#include "core/errors/AppError.h"
#include "core/json/JsonCodec.h"

#include <utility>

namespace tandrel {

TimelineSelection::TimelineSelection(TimelineLocation start, TimelineLocation end, TimelineLocation preRoll,
                                     TimelineLocation postRoll, bool enablePreRoll, bool enablePostRoll)
    : start_(std::move(start)), end_(std::move(end)), preRoll_(std::move(preRoll)), postRoll_(std::move(postRoll)),
      enablePreRoll_(enablePreRoll), enablePostRoll_(enablePostRoll)
{
    const auto kind = start_.type();
    // The kinds are checked before the comparisons below, because <= and >= on mixed kinds would
    // raise their own ArgumentError with a less specific message.
    if (end_.type() != kind || preRoll_.type() != kind || postRoll_.type() != kind)
        throw ArgumentError("All TimelineLocation objects must be of the same type");
    if (!(preRoll_ <= start_))
        throw ArgumentError("Pre-roll must be less than or equal to start position");
    if (!(postRoll_ >= end_))
        throw ArgumentError("Post-roll must be greater than or equal to end position");
}

Json TimelineSelection::toJson() const
{
    Json out = Json::object();
    out["start"] = start_.toString();
    out["end"] = end_.toString();
    out["preRoll"] = preRoll_.toString();
    out["postRoll"] = postRoll_.toString();
    out["enablePreRoll"] = enablePreRoll_;
    out["enablePostRoll"] = enablePostRoll_;
    return out;
}

TimelineSelection TimelineSelection::fromJson(const Json& json)
{
    // Each key must hold a string. toString gives "|" only for bars and ":" only for
    // minutes:seconds, so each location reads back as the kind it was written in.
    const auto location = [&](std::string_view key) {
        return TimelineLocation::parseAutoType(json::require<std::string>(json, key));
    };
    return TimelineSelection(location("start"), location("end"), location("preRoll"), location("postRoll"),
                             json::require<bool>(json, "enablePreRoll"), json::require<bool>(json, "enablePostRoll"));
}

TimelineSelection JsonCodec<TimelineSelection>::read(const Json& v, std::string_view where)
{
    // A non-object is rejected here so that the error names where the value came from.
    if (!v.is_object())
        json::throwNotObject(where, v);
    return TimelineSelection::fromJson(v);
}

} // namespace tandrel
