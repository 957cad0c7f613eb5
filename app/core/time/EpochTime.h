#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tandrel {

using DateTime = std::chrono::system_clock::time_point;

// A count since the epoch read from outside (the store, the backend, a file) as a clock time.
// The system clock counts nanoseconds, so only the years 1678 to 2262 fit: a count outside them
// gives nothing instead of overflowing in the conversion.
std::optional<DateTime> timeFromEpochSeconds(std::int64_t seconds);
std::optional<DateTime> timeFromEpochMillis(std::int64_t millis);

// The same, raising FormatError that names `what` and the value when it does not fit.
DateTime requireTimeFromEpochSeconds(std::int64_t seconds, std::string_view what);
DateTime requireTimeFromEpochMillis(std::int64_t millis, std::string_view what);

} // namespace tandrel
