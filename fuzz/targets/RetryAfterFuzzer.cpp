// A Retry-After header's value as each reader turns it into a wait: the HTTP client (whose error
// the secret fetch waits on), the crash reporter's pause and the trace exporter's retry. The count
// is read as itself; every wait is capped before it is converted or added to a clock, so it is
// never negative, never past its reader's bound, and the reporter's clock holds it.

#include "FuzzSupport.h"

#include "api/http/HttpError.h"
#include "core/crash/CrashReporter.h"
#include "core/http/RetryAfter.h"
#include "core/telemetry/OtlpHttpSpanExporter.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <string>

using namespace tandrel;
using fuzz::require;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

// The shared reader with one cap: within [0, cap], and exact while the asked wait fits under it.
template <class Duration>
void checkCapped(const QByteArray& value, std::optional<std::int64_t> asked, Duration cap, std::string_view text)
{
    const auto wait = retryAfterWait(value, cap);
    require(wait.has_value() == asked.has_value(), "a wait without a readable value, or none with one", text);
    if (!wait)
        return;
    require(*wait >= Duration::zero(), "a negative wait", text);
    require(*wait <= cap, "a wait past its cap", text);
    if (*asked <= std::chrono::floor<seconds>(cap).count())
        require(*wait == std::chrono::duration_cast<Duration>(seconds(*asked)), "a wait under the cap changed", text);
    else
        require(*wait == cap, "a wait over the cap is not the cap", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = fuzz::textOf(data, size);
    const QByteArray value(text.data(), static_cast<qsizetype>(text.size()));

    const auto asked = retryAfterSeconds(value);
    if (asked) {
        require(*asked >= 0, "a negative count", text);
        long long count = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
        if (error == std::errc() && end == text.data() + text.size())
            require(*asked == count, "a count is not read as itself", text);
    }

    for (const milliseconds cap : {milliseconds(0), milliseconds(1), milliseconds(1500), milliseconds(8000),
                                   milliseconds(std::chrono::hours(1)), milliseconds::max()})
        checkCapped(value, asked, cap, text);
    checkCapped(value, asked, seconds::max(), text);

    // The HTTP client's error.
    checkCapped(value, asked, HttpError::maxRetryAfter, text);

    // The crash reporter: a pause of a minute to an hour, added to its clock.
    const seconds pause = rateLimitPause(value);
    require(pause > seconds(0) && pause <= seconds(std::chrono::hours(1)), "a crash-report pause out of bounds", text);
    const auto now = std::chrono::steady_clock::now();
    require(now + pause > now, "a crash-report pause that turns the clock back", text);

    // The trace exporter, at every try: within [0, maxRetryDelay], at least the ladder's step.
    OtlpHttpExporterOptions options;
    for (int attempt = 0; attempt <= options.maxRetries + 1; ++attempt) {
        const milliseconds wait = otlpRetryWait(options, attempt, value);
        require(wait >= milliseconds(0) && wait <= options.maxRetryDelay, "a trace-export wait out of bounds", text);
        const milliseconds step = options.retryDelay * (std::int64_t{1} << attempt);
        require(wait >= std::min(step, options.maxRetryDelay),
                "a trace-export wait shorter than its step", text);
    }
    return 0;
}
