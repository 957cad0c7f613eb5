/*
 * Converts epoch counts in seconds or milliseconds to system-clock time points, checking the range
 * first, with an optional-returning and a throwing form of each.
 */
#include "EpochTime.h"

#include "core/errors/AppError.h"

#include <string>

namespace tandrel {

namespace {

template <class Unit>
std::optional<DateTime> timeFrom(std::int64_t count)
{
    // How many whole Units the clock's largest duration holds, so any count within plus or minus
    // limit converts without overflow.
    constexpr auto limit = std::chrono::duration_cast<Unit>(DateTime::duration::max()).count();
    if (count > limit || count < -limit)
        return std::nullopt;
    return DateTime(std::chrono::duration_cast<DateTime::duration>(Unit(count)));
}

template <class Unit>
DateTime requireTimeFrom(std::int64_t count, std::string_view what, std::string_view unit)
{
    if (auto time = timeFrom<Unit>(count))
        return *time;
    // The message carries the raw count and unit, e.g. "timestamp 99999999999999 (seconds since
    // 1970) is out of the range of a date".
    throw FormatError(std::string(what) + " " + std::to_string(count) + " (" + std::string(unit)
                      + " since 1970) is out of the range of a date");
}

} // namespace

std::optional<DateTime> timeFromEpochSeconds(std::int64_t seconds) { return timeFrom<std::chrono::seconds>(seconds); }

std::optional<DateTime> timeFromEpochMillis(std::int64_t millis)
{
    return timeFrom<std::chrono::milliseconds>(millis);
}

DateTime requireTimeFromEpochSeconds(std::int64_t seconds, std::string_view what)
{
    return requireTimeFrom<std::chrono::seconds>(seconds, what, "seconds");
}

DateTime requireTimeFromEpochMillis(std::int64_t millis, std::string_view what)
{
    return requireTimeFrom<std::chrono::milliseconds>(millis, what, "milliseconds");
}

} // namespace tandrel
