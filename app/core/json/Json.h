#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace tandrel {

// The one JSON type: member order is kept, and many of our formats depend on it.
using Json = nlohmann::ordered_json;

namespace json {

// Text of a value; invalid UTF-8 from outside is replaced, never thrown on.
std::string dumpSafe(const Json& value, int indent = -1);

// Parses text; raises FormatError naming the problem.
Json parse(std::string_view text);

// Parses text; nothing when it is not JSON.
std::optional<Json> tryParse(std::string_view text);

// "object", "array", "string", "integer", "number", "boolean" or "null".
const char* typeName(const Json& value);

} // namespace json
} // namespace tandrel
