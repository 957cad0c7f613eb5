#pragma once

#include "core/json/Json.h"
#include "core/json/JsonCodec.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tandrel {

// A date-time as the backend writes it: a wall-clock reading to the microsecond that is either
// UTC ("…Z") or local time without a zone designator.
class IsoDateTime {
public:
    IsoDateTime() = default;

    static IsoDateTime utc(std::chrono::system_clock::time_point time);
    // The local wall-clock reading of the time (what "now" is for the user).
    static IsoDateTime local(std::chrono::system_clock::time_point time);
    // "2024-03-05T14:07:09.123Z", "2024-03-05 14:07", "2024-03-05", "…+02:00" (moved to UTC).
    // Raises FormatError for anything else.
    static IsoDateTime parse(std::string_view text);
    // A reading kept elsewhere as microseconds and a UTC flag (the generated models' DateTime).
    static IsoDateTime fromWallClock(std::chrono::microseconds wallClock, bool utc) { return {wallClock, utc}; }

    bool isUtc() const { return utc_; }
    // The wall-clock reading, as microseconds since 1970-01-01T00:00 on that clock.
    std::chrono::microseconds wallClock() const { return wallClock_; }

    // "2024-03-05T14:07:09.123", three more digits when the microseconds are not zero, and "Z"
    // for UTC.
    std::string toIso8601() const { return toText('T'); }
    // The same with another character between date and time; years of any length.
    std::string toText(char separator) const;
    std::string toString() const { return toIso8601(); }

    bool operator==(const IsoDateTime&) const = default;

private:
    IsoDateTime(std::chrono::microseconds wallClock, bool utc) : wallClock_(wallClock), utc_(utc) {}

    std::chrono::microseconds wallClock_{0};
    bool utc_ = true;
};

// Days since 1970-01-01 to and from a date of the proleptic Gregorian calendar, for any year.
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day);
void civilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day);

template <>
struct JsonCodec<IsoDateTime> {
    static IsoDateTime read(const Json& v, std::string_view where);
    static Json write(const IsoDateTime& v) { return v.toIso8601(); }
};

} // namespace tandrel

template <>
struct std::hash<tandrel::IsoDateTime> {
    std::size_t operator()(const tandrel::IsoDateTime& time) const noexcept
    {
        return std::hash<long long>{}(time.wallClock().count()) ^ (time.isUtc() ? 0x9e37 : 0);
    }
};
