#pragma once

#include "core/json/Json.h"
#include "core/json/JsonCodec.h"

#include <chrono>
#include <cstddef>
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

    bool isUtc() const { return utc_; }
    // The wall-clock reading, as microseconds since 1970-01-01T00:00 on that clock.
    std::chrono::microseconds wallClock() const { return wallClock_; }

    // "2024-03-05T14:07:09.123", three more digits when the microseconds are not zero, and "Z"
    // for UTC.
    std::string toIso8601() const;
    std::string toString() const { return toIso8601(); }

    bool operator==(const IsoDateTime&) const = default;

private:
    IsoDateTime(std::chrono::microseconds wallClock, bool utc) : wallClock_(wallClock), utc_(utc) {}

    std::chrono::microseconds wallClock_{0};
    bool utc_ = true;
};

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
