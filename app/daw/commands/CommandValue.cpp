#include "CommandValue.h"

#include <charconv>
#include <cmath>

namespace tandrel::command_value::detail {

std::string numberText(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string out(buffer, ec == std::errc() ? end : buffer);
    // A real number always shows it is one: 120.0, not 120.
    if (out.find_first_of(".e") == std::string::npos)
        out += ".0";
    return out;
}

} // namespace tandrel::command_value::detail
