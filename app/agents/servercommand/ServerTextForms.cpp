/*
 * Renders JSON values, progress fractions and durations as the plain text the server-command path
 * writes into logs, prompts and the session pass. plainText walks a value recursively into one
 * string; the other two are fixed-format helpers.
 */
#include "agents/servercommand/ServerTextForms.h"

#include "core/json/RealText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tandrel::agents {

namespace {

void append(const Json& value, std::string& out)
{
    switch (value.type()) {
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (const auto& [key, item] : value.items()) {
            if (!first)
                out += ", ";
            first = false;
            // Keys and texts are written raw, without quotes or escaping. A text holding ", " or
            // ": " therefore looks like a separator, and the output cannot be split back apart
            // unambiguously.
            out += key;
            out += ": ";
            append(item, out);
        }
        out += '}';
        break;
    }
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const auto& item : value) {
            if (!first)
                out += ", ";
            first = false;
            append(item, out);
        }
        out += ']';
        break;
    }
    case Json::value_t::string:
        out += value.get_ref<const std::string&>();
        break;
    case Json::value_t::boolean:
        out += value.get<bool>() ? "true" : "false";
        break;
    case Json::value_t::number_integer:
        out += std::to_string(value.get<std::int64_t>());
        break;
    case Json::value_t::number_unsigned:
        out += std::to_string(value.get<std::uint64_t>());
        break;
    case Json::value_t::number_float:
        out += json::realText(value.get<double>());
        break;
    // Null and any other remaining type are written as "null".
    default:
        out += "null";
        break;
    }
}

} // namespace

std::string plainText(const Json& value)
{
    std::string out;
    append(value, out);
    return out;
}

std::string fractionText(double fraction)
{
    // Not clamped: 1.5 gives "150.0".
    return json::fixedRealText(fraction * 100.0, 1);
}

std::string durationText(std::chrono::microseconds duration)
{
    const bool negative = duration.count() < 0;
    // The sign is handled separately and the magnitude is split. -1,500,000 µs gives
    // "-0:00:01.500000" rather than negative fields.
    const auto total = static_cast<long long>(std::llabs(duration.count()));
    const long long micros = total % 1000000;
    const long long seconds = (total / 1000000) % 60;
    const long long minutes = (total / 60000000) % 60;
    // Hours do not wrap: 90,000 seconds gives "25:00:00.000000".
    const long long hours = total / 3600000000LL;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s%lld:%02lld:%02lld.%06lld", negative ? "-" : "", hours, minutes, seconds,
                  micros);
    return buffer;
}

} // namespace tandrel::agents
