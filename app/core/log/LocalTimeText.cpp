/*
 * Formats a time point in local time: localParts splits it into calendar fields through
 * localtime_r and a microsecond fraction, and the two functions print those fields.
 */
#include "LocalTimeText.h"

#include <cstdio>
#include <ctime>

namespace tandrel {

namespace {

struct LocalParts {
    std::tm tm{};
    long long micros = 0;
};

LocalParts localParts(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    // Floor, so times before the epoch keep their date and a non-negative fraction.
    const auto seconds = floor<std::chrono::seconds>(time);
    LocalParts parts;
    // 0.25 s before the epoch floors to -1 s with 750000 microseconds, never -250000.
    parts.micros = duration_cast<microseconds>(time - seconds).count();
    const std::time_t t = system_clock::to_time_t(seconds);
    // localtime_r fills the caller's tm, so threads do not share one buffer.
    localtime_r(&t, &parts.tm);
    return parts;
}

} // namespace

std::string localIso8601(std::chrono::system_clock::time_point time)
{
    const auto p = localParts(time);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%06lld", p.tm.tm_year + 1900,
                  p.tm.tm_mon + 1, p.tm.tm_mday, p.tm.tm_hour, p.tm.tm_min, p.tm.tm_sec, p.micros);
    return buffer;
}

std::string localDateAndTime(std::chrono::system_clock::time_point time)
{
    const auto p = localParts(time);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03lld", p.tm.tm_year + 1900,
                  p.tm.tm_mon + 1, p.tm.tm_mday, p.tm.tm_hour, p.tm.tm_min, p.tm.tm_sec, p.micros / 1000);
    return buffer;
}

} // namespace tandrel
