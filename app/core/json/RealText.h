#pragma once

#include <string>
#include <string_view>

namespace tandrel::json {

// How a text form names the values that have no digits.
struct NonFiniteNames {
    std::string_view nan = "NaN";
    std::string_view infinity = "Infinity";
    std::string_view negativeInfinity = "-Infinity";
};

// The shortest decimal text that reads back as the same number, never in exponent form and
// with at least one digit after the point: "0.00005", "100000.0", "-0.0001", "0.1", "3.0".
std::string realText(double value, const NonFiniteNames& names = {});

} // namespace tandrel::json
