/*
 * Holds the non-template helpers behind entity reading, equality, hashing and text. These are
 * range-checked integer reading, the throwers for null and enum values, and the JSON equality,
 * hash and text forms that entityEqual, entityHash and valueText call.
 */
#include "EntityRecord.h"

#include "core/json/JsonEquality.h"
#include "core/json/RealText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace tandrel::entity {

std::int64_t readWholeNumber(const Json& value, std::string_view where)
{
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        // Values above INT64_MAX, such as 2^63, cannot be converted and are a type error.
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            json::throwTypeMismatch(where, "an integer in range", value);
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_float()) {
        // Truncation is only defined inside the range; 2^63 itself is already outside it.
        const double d = value.get<double>();
        constexpr double limit = 9223372036854775808.0; // 2^63
        // NaN and infinities map to the limit, so the range check below rejects them; 3.9 becomes
        // 3 and -3.9 becomes -3.
        const double whole = std::isfinite(d) ? std::trunc(d) : limit;
        if (whole < -limit || whole >= limit)
            json::throwTypeMismatch(where, "an integer in range", value);
        return static_cast<std::int64_t>(whole);
    }
    // Strings, booleans, null, objects and arrays end up here.
    json::throwTypeMismatch(where, "a number", value);
}

void throwNull(std::string_view key)
{
    throw FormatError("Expected a value for \"" + std::string(key) + "\", got null");
}

void throwEnumMissing(std::string_view supported)
{
    throw ArgumentError("A value must be provided. Supported values: " + std::string(supported));
}

void throwEnumUnknown(const Json& value, std::string_view supported)
{
    std::string shown = value.is_string() ? value.get<std::string>() : json::dumpSafe(value);
    // Long values are cut to 80 characters, so the error message stays readable.
    if (shown.size() > 80)
        shown = shown.substr(0, 80) + "…";
    throw ArgumentError("`" + shown + "` is not one of the supported values: " + std::string(supported));
}

bool jsonEqual(const Json& a, const Json& b)
{
    return json::deepEquals(a, b);
}

std::size_t jsonHash(const Json& value)
{
    if (value.is_number()) {
        // Numbers that compare equal (1 and 1.0) hash alike.
        const double d = value.get<double>();
        // -0.0 is folded into 0.0 because the two compare equal.
        return std::hash<double>{}(d == 0.0 ? 0.0 : d);
    }
    if (value.is_object()) {
        std::size_t sum = 0x6a09e667f3bcc908ULL;
        for (auto it = value.begin(); it != value.end(); ++it) {
            std::size_t pair = std::hash<std::string>{}(it.key());
            combine(pair, jsonHash(it.value()));
            sum += pair; // order-free, as equality is
        }
        return sum;
    }
    if (value.is_array()) {
        // Arrays seed with their length and combine their elements in order, so [1,2] and [2,1]
        // hash differently.
        std::size_t seed = value.size();
        for (const auto& element : value)
            combine(seed, jsonHash(element));
        return seed;
    }
    if (value.is_string())
        return std::hash<std::string>{}(value.get_ref<const std::string&>());
    // True and false get distinct fixed values, while null and any other type hash to 0.
    if (value.is_boolean())
        return value.get<bool>() ? 1231 : 1237;
    return 0;
}

std::string realText(double value)
{
    return json::realText(value);
}

std::string jsonText(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::object: {
        std::string out = "{";
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            // Keys are printed bare, so {"a":"x"} shows as {a: x}.
            out += (first ? "" : ", ") + it.key() + ": " + jsonText(it.value());
            first = false;
        }
        return out + "}";
    }
    case Json::value_t::array: {
        std::string out = "[";
        for (std::size_t i = 0; i < value.size(); ++i)
            out += (i ? ", " : "") + jsonText(value[i]);
        return out + "]";
    }
    case Json::value_t::string: return value.get<std::string>();
    // Integers fall to the default branch and print as JSON does, while reals go through realText
    // so 12.0 keeps its point.
    case Json::value_t::number_float: return realText(value.get<double>());
    default: return json::dumpSafe(value);
    }
}

} // namespace tandrel::entity
