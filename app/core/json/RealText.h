#pragma once

#include <string>
#include <string_view>

// Numbers written the same whatever locale the program runs in: Qt sets the user's locale at
// start, and printf, strtod and std::to_string follow it ("0,5" under a decimal comma).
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

// The number rounded to `decimals` places, as "%.*f" writes it in the C locale: "50.0",
// "15.62 GB", "0.050000"; "nan", "inf" and "-inf" for the values without digits.
std::string fixedRealText(double value, int decimals);

} // namespace tandrel::json
