#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace PTSLC_CPP {

inline constexpr std::chrono::milliseconds kDefaultDeadline{30000};
// No PTSL call is worth waiting longer for; it also keeps "now + deadline" far from overflowing.
inline constexpr std::chrono::milliseconds kMaxDeadline{std::chrono::hours(1)};

// A deadline read from text (TANDREL_PTSL_DEADLINE_MS): the deadline when the text gives one,
// and a message whenever the text was not taken as it stands (clamped or refused).
struct DeadlineReading {
    std::optional<std::chrono::milliseconds> deadline;
    std::string message;
};

// Only a whole positive number of milliseconds, in plain digits, is a deadline; one above
// kMaxDeadline is clamped to it. The empty text gives nothing and says nothing.
DeadlineReading readDeadlineText(std::string_view text);

// A configured deadline: zero or less means the default, anything above the maximum the maximum.
std::chrono::milliseconds boundDeadline(std::int64_t milliseconds);

} // namespace PTSLC_CPP
