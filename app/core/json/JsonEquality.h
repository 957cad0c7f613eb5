#pragma once

#include "core/json/Json.h"

namespace tandrel::json {

// Deep equality of two JSON values as data: object members match by key whatever their order
// (ordered_json's own == depends on it), and numbers by value (1 equals 1.0; NaN equals NaN, so a
// value always equals its copy).
bool deepEquals(const Json& a, const Json& b);

} // namespace tandrel::json
