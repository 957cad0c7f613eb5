/*
 * Decides the per-call deadline. readDeadlineText parses the environment text and returns an
 * optional deadline plus a message to show. boundDeadline clamps a configured number into range.
 */
#include "ptslc/Deadline.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace PTSLC_CPP {

namespace {

constexpr std::string_view kVariable = "TANDREL_PTSL_DEADLINE_MS";

std::string quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

} // namespace

// Empty text gives no deadline and no message. "abc", "-", "+5" and "1.5" are not whole numbers;
// "-5" and "000" are not positive. All of these are ignored with a message.
DeadlineReading readDeadlineText(std::string_view text)
{
    if (text.empty())
        return {};
    const bool negative = text.front() == '-';
    const std::string_view digits = negative ? text.substr(1) : text;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return {std::nullopt, std::string(kVariable) + " " + quoted(text)
                                  + " is not a whole number of milliseconds; ignored"};
    if (negative || digits.find_first_not_of('0') == std::string_view::npos)
        return {std::nullopt, std::string(kVariable) + " " + quoted(text)
                                  + " is not a positive number of milliseconds; ignored"};

    std::int64_t value = 0;
    // The parsed digits never carry a sign, because the negative case has already returned.
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Only digits remain, so the one way to fail is a number too large for 64 bits.
    if (parsed.ec == std::errc::result_out_of_range || value > kMaxDeadline.count())
        return {kMaxDeadline, std::string(kVariable) + " " + quoted(text) + " is above the limit; using "
                                  + std::to_string(kMaxDeadline.count()) + " ms"};
    return {std::chrono::milliseconds(value), {}};
}

std::chrono::milliseconds boundDeadline(std::int64_t milliseconds)
{
    // Zero, which the ClientConfig comment gives as the default, and any negative value both fall
    // back to kDefaultDeadline.
    if (milliseconds <= 0)
        return kDefaultDeadline;
    return std::chrono::milliseconds(std::min<std::int64_t>(milliseconds, kMaxDeadline.count()));
}

} // namespace PTSLC_CPP
