#pragma once

#include "core/json/Json.h"
#include "core/json/JsonCodec.h"
#include "daw/values/TimelineLocationType.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tandrel {

// A position (or length) on the timeline in one of three counting kinds: bars|beats|ticks,
// minutes:seconds.milliseconds or samples. Fields are stored as given, never normalised; only
// arithmetic on minutes:seconds produces normalised values.
class TimelineLocation {
public:
    // 0:00.000, so records holding a location can be default-constructed.
    TimelineLocation() = default;

    static TimelineLocation fromBarBeat(std::int64_t bar, std::int64_t beat, std::int64_t tick);
    static TimelineLocation fromMinutesSeconds(std::int64_t minutes, std::int64_t seconds, std::int64_t milliseconds);
    static TimelineLocation fromSample(std::int64_t sample);
    // Splits a signed millisecond total into minutes:seconds fields; the sign goes on the first
    // non-zero field, so totalMilliseconds() gives the total back.
    static TimelineLocation fromMilliseconds(std::int64_t totalMilliseconds);

    // Reads the text form of one kind ("17|3|480", "1:02.500", "48000"). The digits after the point
    // of a minutes:seconds text are a fraction of a second (1:02.5 is 1:02.500; at most three
    // digits). A minus on a zero minutes or seconds field counts like the sign of a negative one:
    // "-0:30.000" is the split of -30 000 ms, 0:-30.000. Raises ArgumentError on a malformed text
    // or a number out of range, and "<Kind> not implemented" for kinds without a location.
    static TimelineLocation parse(std::string_view text, TimelineLocationType type);
    // Bars when the text holds "|", else minutes:seconds when it holds ":", else samples.
    static TimelineLocation parseAutoType(std::string_view text);
    // The start of the timeline: 0:00.000, 1|1|0 or 0.
    static TimelineLocation origin(TimelineLocationType type);

    // One of the two arguments unchanged; the first on a tie. Both must be of one kind.
    static TimelineLocation min(const TimelineLocation& a, const TimelineLocation& b);
    static TimelineLocation max(const TimelineLocation& a, const TimelineLocation& b);

    // Reads the JSON map written by toJson(). Minutes:seconds fields are normalised (the split of
    // their total: 0:00.5000 reads as 0:05.000, 0:90.000 as 1:30.000) so the value's text reads
    // back; bars and samples are kept as given.
    static TimelineLocation fromJson(const Json& json);

    TimelineLocationType type() const { return type_; }

    // Field access; asking a location of another kind raises StateError.
    std::int64_t bar() const;
    std::int64_t beat() const;
    std::int64_t tick() const;
    std::int64_t minutes() const;
    std::int64_t seconds() const;
    std::int64_t milliseconds() const;
    std::int64_t sample() const;

    // The signed millisecond count of a minutes:seconds location: the sign of the first negative
    // field applies to the fields below it. Raises ArgumentError on overflow.
    std::int64_t totalMilliseconds() const;

    // "17|3|480", "12:30.250", "48000".
    std::string toString() const;
    // {"type": "barsBeats", "bar", "beat", "tick"} and the like.
    Json toJson() const;

    // Same kind and all fields equal; 0:75.000 and 1:15.000 are not equal.
    bool operator==(const TimelineLocation&) const = default;

    // Both operands must be of one kind (ArgumentError otherwise). Bars move whole bars only; the
    // result keeps the left operand's beat and tick. Overflow raises ArgumentError.
    friend TimelineLocation operator+(const TimelineLocation& a, const TimelineLocation& b);
    friend TimelineLocation operator-(const TimelineLocation& a, const TimelineLocation& b);

    // Both operands must be of one kind (ArgumentError otherwise).
    friend bool operator<=(const TimelineLocation& a, const TimelineLocation& b);
    friend bool operator>=(const TimelineLocation& a, const TimelineLocation& b);

private:
    TimelineLocation(TimelineLocationType type, std::int64_t first, std::int64_t second, std::int64_t third)
        : type_(type), first_(first), second_(second), third_(third)
    {
    }

    std::int64_t field(TimelineLocationType kind, std::int64_t value, const char* name) const;

    TimelineLocationType type_ = TimelineLocationType::minutesSeconds;
    std::int64_t first_ = 0;
    std::int64_t second_ = 0;
    std::int64_t third_ = 0;
};

template <>
struct JsonCodec<TimelineLocation> {
    static TimelineLocation read(const Json& v, std::string_view where);
    static Json write(const TimelineLocation& v) { return v.toJson(); }
};

} // namespace tandrel
