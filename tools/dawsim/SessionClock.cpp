/*
 * Converts timeline locations between text and sample positions for one session with a fixed
 * tempo, 4/4 and 960 ticks per beat. parse splits a text by kind and checks each field's range; it
 * converts bars and beats through ticks and minutes and seconds through milliseconds, and refuses
 * any result further than a day from the start. format runs the other way, using floor division so
 * positions before the start still fall on proper bars and beats.
 */
#include "SessionClock.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace tandrel::dawsim {

namespace {

std::string_view trim(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    // find_last_not_of cannot fail here because first found a non-space; an all-space text trims
    // to empty.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A decimal integer, optionally signed, filling the whole text.
std::optional<std::int64_t> integer(std::string_view text)
{
    text = trim(text);
    // At most eighteen characters, sign included, so any accepted number fits 64 bits before
    // from_chars runs.
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    std::int64_t value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

bool onlyDigits(std::string_view text)
{
    if (text.empty())
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    // Plain division truncates toward zero; when the remainder is nonzero and the signs differ,
    // one less gives the floor, so floorDiv(-1, 960) is -1, not 0.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::int64_t floorMod(std::int64_t a, std::int64_t b)
{
    // The result takes the divisor's sign, so floorMod(-1, 960) is 959.
    return a - floorDiv(a, b) * b;
}

std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    while (true) {
        const auto at = text.find(separator, from);
        // Each separator ends a part, so "5|1|" yields three parts with the last one empty, and a
        // text with no separator yields one part.
        parts.push_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos)
            return parts;
        from = at + 1;
    }
}

} // namespace

std::string_view ptslName(LocationKind kind)
{
    switch (kind) {
    case LocationKind::samples: return "TLType_Samples";
    case LocationKind::barsBeats: return "TLType_BarsBeats";
    case LocationKind::minSecs: return "TLType_MinSecs";
    }
    return "TLType_Samples";
}

std::optional<LocationKind> locationKindFromPtsl(std::string_view name)
{
    for (const auto kind : {LocationKind::samples, LocationKind::barsBeats, LocationKind::minSecs})
        if (ptslName(kind) == name)
            return kind;
    return std::nullopt;
}

LocationKind locationKindOfText(std::string_view text)
{
    if (text.find('|') != std::string_view::npos)
        return LocationKind::barsBeats;
    if (text.find(':') != std::string_view::npos)
        return LocationKind::minSecs;
    return LocationKind::samples;
}

SessionClock::SessionClock(std::int64_t sampleRate, double tempo)
    : m_sampleRate(sampleRate > 0 ? sampleRate : 48000)
    , m_tempo(std::isfinite(tempo) && tempo > 0 ? tempo : 120.0)
{
}

std::int64_t SessionClock::samplesFromTicks(std::int64_t ticks) const
{
    // At 48000 Hz and 120 beats a minute, one tick is 2880000 / 115200 = 25 samples; llround
    // rounds halves away from zero.
    const long double samplesPerTick = 60.0L * m_sampleRate / (static_cast<long double>(m_tempo) * ticksPerBeat);
    return std::llround(static_cast<long double>(ticks) * samplesPerTick);
}

std::int64_t SessionClock::ticksFromSamples(std::int64_t samples) const
{
    const long double ticksPerSample = static_cast<long double>(m_tempo) * ticksPerBeat / (60.0L * m_sampleRate);
    return std::llround(static_cast<long double>(samples) * ticksPerSample);
}

std::optional<std::int64_t> SessionClock::parse(std::string_view text, LocationKind kind) const
{
    const std::int64_t limit = maxSeconds * m_sampleRate;
    std::optional<std::int64_t> samples;
    switch (kind) {
    case LocationKind::samples:
        // A text with a bar or colon separator is refused as samples rather than read in part.
        if (locationKindOfText(text) == LocationKind::samples)
            samples = integer(text);
        break;
    case LocationKind::barsBeats: {
        const auto parts = split(text, '|');
        if (parts.size() != 3)
            return std::nullopt;
        const auto bar = integer(parts[0]);
        const auto beat = integer(parts[1]);
        const auto tick = integer(parts[2]);
        if (!bar || !beat || !tick || *beat < 1 || *beat > beatsPerBar || *tick < 0 || *tick >= ticksPerBeat)
            return std::nullopt;
        // A bar further out than this lies beyond a day at any tempo the host allows.
        if (*bar < -1'000'000 || *bar > 1'000'000)
            return std::nullopt;
        // Bars and beats count from 1: "5|1|0" is 4 bars of 4 beats, 15360 ticks, which is 384000
        // samples at 48000 Hz and 120 beats a minute.
        samples = samplesFromTicks(((*bar - 1) * beatsPerBar + (*beat - 1)) * ticksPerBeat + *tick);
        break;
    }
    case LocationKind::minSecs: {
        const auto colon = text.find(':');
        if (colon == std::string_view::npos)
            return std::nullopt;
        const std::string_view minutesText = trim(text.substr(0, colon));
        const std::string_view rest = trim(text.substr(colon + 1));
        const auto dot = rest.find('.');
        const std::string_view secondsText = rest.substr(0, dot);
        const std::string_view fractionText = dot == std::string_view::npos ? "0" : rest.substr(dot + 1);
        // The sign comes off the minutes so the magnitude is parsed alone and the sign applies to
        // the whole time: "-0:01.000" is -48000 at 48000 Hz.
        const bool negative = minutesText.starts_with('-');
        const auto minutes = integer(negative ? minutesText.substr(1) : minutesText);
        if (!minutes || *minutes < 0 || *minutes > maxSeconds / 60 || !onlyDigits(secondsText)
            || secondsText.size() > 2 || !onlyDigits(fractionText) || fractionText.size() > 3)
            return std::nullopt;
        const auto seconds = integer(secondsText);
        if (!seconds || *seconds > 59)
            return std::nullopt;
        std::int64_t millis = *integer(fractionText);
        for (auto digits = fractionText.size(); digits < 3; ++digits)
            millis *= 10;
        std::int64_t total = *minutes * 60'000 + *seconds * 1000 + millis;
        // Rounded to the nearest sample, halves away from zero.
        std::int64_t magnitude = (total * m_sampleRate + 500) / 1000;
        samples = negative ? -magnitude : magnitude;
        break;
    }
    }
    // At 48000 Hz the limit is 86400 * 48000 = 4147200000 samples either side of the start.
    if (!samples || *samples < -limit || *samples > limit)
        return std::nullopt;
    return samples;
}

std::string SessionClock::format(std::int64_t samples, LocationKind kind) const
{
    switch (kind) {
    case LocationKind::samples: return std::to_string(samples);
    case LocationKind::barsBeats: {
        const std::int64_t ticks = ticksFromSamples(samples);
        const std::int64_t beats = floorDiv(ticks, ticksPerBeat);
        // Sample -25 at 48000 Hz and 120 beats a minute is tick -1, beat -1, which formats as
        // "0|4|959", the last tick of bar 0.
        return std::to_string(floorDiv(beats, beatsPerBar) + 1) + "|" + std::to_string(floorMod(beats, beatsPerBar) + 1)
            + "|" + std::to_string(floorMod(ticks, ticksPerBeat));
    }
    case LocationKind::minSecs: {
        const bool negative = samples < 0;
        const std::int64_t magnitude = negative ? -samples : samples;
        // Milliseconds rounded to nearest on the magnitude: 3132000 samples at 48000 Hz give
        // 65250, printed "1:05.250".
        const std::int64_t millis = (magnitude * 1000 + m_sampleRate / 2) / m_sampleRate;
        char text[48];
        std::snprintf(text, sizeof text, "%s%lld:%02lld.%03lld", negative ? "-" : "",
                      static_cast<long long>(millis / 60'000), static_cast<long long>((millis / 1000) % 60),
                      static_cast<long long>(millis % 1000));
        return text;
    }
    }
    return std::to_string(samples);
}

} // namespace tandrel::dawsim
