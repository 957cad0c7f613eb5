#pragma once

#include <QByteArray>

#include <chrono>
#include <cstdint>
#include <optional>
#include <ratio>

namespace tandrel {

// The seconds a Retry-After header's value (RFC 9110: delay-seconds or an HTTP-date) asks for, as
// the server wrote them: any size (digits past 64 bits the largest count), never negative, a date
// in the past 0. Nothing when absent or unreadable. A bare count, not a duration: a wait comes
// from retryAfterWait only.
std::optional<std::int64_t> retryAfterSeconds(const QByteArray& value);

// The wait a Retry-After value asks for, at most `cap` (a cap below zero counts as zero). Compared
// in whole seconds before anything is converted, so a far date or a huge count is the cap and
// never overflows a clock or a conversion. Nothing when absent or unreadable.
template <class Rep, class Period>
std::optional<std::chrono::duration<Rep, Period>> retryAfterWait(const QByteArray& value,
                                                                 std::chrono::duration<Rep, Period> cap)
{
    static_assert(std::ratio_less_equal_v<Period, std::ratio<1>>, "a wait in seconds or finer");
    const std::optional<std::int64_t> asked = retryAfterSeconds(value);
    if (!asked)
        return std::nullopt;
    if (cap < cap.zero())
        cap = cap.zero();
    // Rounded down, so `asked` at most this many seconds converts to at most `cap`.
    const auto capSeconds = std::chrono::floor<std::chrono::seconds>(cap).count();
    if (*asked > capSeconds)
        return cap;
    return std::chrono::duration_cast<std::chrono::duration<Rep, Period>>(std::chrono::seconds(*asked));
}

} // namespace tandrel
