/*
 * Writes doubles with std::to_chars, which never consults the locale: realText in the shortest
 * fixed form that reads back the same, fixedRealText with a set number of places.
 */
#include "core/json/RealText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tandrel::json {

namespace {
// Fixed notation of the largest double has 309 digits; the smallest subnormal needs 327 places.
constexpr std::size_t kWidestFixed = 400;
} // namespace

std::string realText(double value, const NonFiniteNames& names)
{
    if (std::isnan(value))
        return std::string(names.nan);
    if (std::isinf(value))
        return std::string(value > 0 ? names.infinity : names.negativeInfinity);
    char buffer[kWidestFixed];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, written.ptr);
    // to_chars leaves whole values bare, so 3.0 comes out as "3"; the ".0" keeps it marked as a
    // real.
    if (text.find('.') == std::string::npos)
        text += ".0";
    return text;
}

std::string fixedRealText(double value, int decimals)
{
    if (std::isnan(value))
        return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    // Negative counts act as 0, and the buffer grows by the places asked, so 0.05 with 6 places
    // gives "0.050000" whole.
    const int places = std::max(decimals, 0);
    std::string text(kWidestFixed + static_cast<std::size_t>(places), '\0');
    const auto written =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, places);
    text.resize(static_cast<std::size_t>(written.ptr - text.data()));
    return text;
}

} // namespace tandrel::json
