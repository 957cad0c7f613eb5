#include "core/json/RealText.h"

#include <charconv>
#include <cmath>

namespace tandrel::json {

std::string realText(double value, const NonFiniteNames& names)
{
    if (std::isnan(value))
        return std::string(names.nan);
    if (std::isinf(value))
        return std::string(value > 0 ? names.infinity : names.negativeInfinity);
    // Fixed notation of the largest double has 309 digits; the smallest subnormal needs 327 places.
    char buffer[400];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, written.ptr);
    if (text.find('.') == std::string::npos)
        text += ".0";
    return text;
}

} // namespace tandrel::json
