#pragma once

#include <chrono>
#include <string>

namespace tandrel {

// "2024-03-05T14:07:09.123456": local time, ISO-8601, microseconds, no zone suffix.
std::string localIso8601(std::chrono::system_clock::time_point time);

// "2024-03-05 14:07:09.123": local date and time to the millisecond.
std::string localDateAndTime(std::chrono::system_clock::time_point time);

} // namespace tandrel
