#pragma once

#include "core/json/Json.h"
#include "core/json/JsonCodec.h"
#include "daw/values/TimelineLocation.h"

namespace tandrel {

// The DAW's timeline selection with its pre- and post-roll. Every construction validates: the four
// locations are of one kind, preRoll <= start and postRoll >= end (start may lie after end).
class TimelineSelection {
public:
    TimelineSelection(TimelineLocation start, TimelineLocation end, TimelineLocation preRoll,
                      TimelineLocation postRoll, bool enablePreRoll, bool enablePostRoll);

    const TimelineLocation& start() const { return start_; }
    const TimelineLocation& end() const { return end_; }
    const TimelineLocation& preRoll() const { return preRoll_; }
    const TimelineLocation& postRoll() const { return postRoll_; }
    bool enablePreRoll() const { return enablePreRoll_; }
    bool enablePostRoll() const { return enablePostRoll_; }

    // {"start", "end", "preRoll", "postRoll"} as location texts, then "enablePreRoll", "enablePostRoll".
    Json toJson() const;
    // Reads that form back (locations by their text, kind picked from the text), validating.
    static TimelineSelection fromJson(const Json& json);

    bool operator==(const TimelineSelection&) const = default;

private:
    TimelineLocation start_;
    TimelineLocation end_;
    TimelineLocation preRoll_;
    TimelineLocation postRoll_;
    bool enablePreRoll_ = false;
    bool enablePostRoll_ = false;
};

template <>
struct JsonCodec<TimelineSelection> {
    static TimelineSelection read(const Json& v, std::string_view where);
    static Json write(const TimelineSelection& v) { return v.toJson(); }
};

} // namespace tandrel
