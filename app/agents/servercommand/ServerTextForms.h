#pragma once

#include "core/json/Json.h"

#include <chrono>
#include <string>

// The plain text forms the server-command road writes into prompts and the session pass.
namespace tandrel::agents {

// "{key: value, ...}" with nested maps alike, lists as "[a, b]", texts without quotes, null as
// "null", integers as digits and real numbers always with a fractional part ("1.0").
std::string plainText(const Json& value);

// A fraction from 0 to 1 as a percentage with one decimal, without the sign: 0.5 gives "50.0".
std::string fractionText(double fraction);

// Hours, then minutes and seconds with two digits and microseconds with six: "0:00:01.250000".
std::string durationText(std::chrono::microseconds duration);

} // namespace tandrel::agents
