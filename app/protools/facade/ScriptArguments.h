#pragma once

#include <string>

// How numbers and flags are written into the AppleScript files' argument lists.
namespace tandrel {

// "true" or "false".
std::string scriptBool(bool value);

// A real number's decimal text with at least one decimal and no exponent: -6.0, 0.25, 12.0.
// The value must be finite (callers refuse the others before any script runs).
std::string scriptRealNumber(double value);

} // namespace tandrel
