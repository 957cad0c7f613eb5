/*
 * Maps sample rates to hertz, display names and back. Every number is derived by parsing the enum
 * table's text column, so adding a rate only needs a table entry whose text is its hertz.
 */
#include "SampleRate.h"

#include "core/errors/AppError.h"

#include <charconv>

namespace tandrel {

std::string toString(SampleRate rate)
{
    return std::string(enumText(rate));
}

std::int64_t hertz(SampleRate rate)
{
    // The table's text is the rate in hertz.
    const auto text = enumText(rate);
    std::int64_t hz = 0;
    std::from_chars(text.data(), text.data() + text.size(), hz);
    return hz;
}

std::string displayName(SampleRate rate)
{
    const auto hz = hertz(rate);
    if (hz < 1000)
        return std::to_string(hz) + " Hz";
    // 44100 gives "44", then remainder 100 adds ".1", so the result is "44.1 kHz"; 48000 has no
    // remainder and gives "48 kHz".
    std::string out = std::to_string(hz / 1000);
    // Every supported rate is a whole number of hundreds of hertz, so one decimal is exact.
    if (hz % 1000 != 0)
        out += "." + std::to_string((hz % 1000) / 100);
    return out + " kHz";
}

SampleRate sampleRateFromHz(std::int64_t hz)
{
    for (const auto rate : enumValues<SampleRate>())
        if (hertz(rate) == hz)
            return rate;
    throw ArgumentError("Unsupported sample rate: " + std::to_string(hz) + " Hz");
}

SampleRate sampleRateFromString(std::string_view text)
{
    // Everything before the first digit is skipped, and from_chars stops at the first non-digit,
    // so both "rate48000" and "48000 Hz" read as 48000.
    const auto first = text.find_first_of("0123456789");
    if (first != std::string_view::npos) {
        const auto digits = text.substr(first);
        std::int64_t hz = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), hz);
        // A run of digits too large for 64 bits sets an error and falls through to the throw.
        if (error == std::errc{}) {
            for (const auto rate : enumValues<SampleRate>())
                if (hertz(rate) == hz)
                    return rate;
        }
    }
    throw ArgumentError("Unsupported sample rate: " + std::string(text));
}

} // namespace tandrel
