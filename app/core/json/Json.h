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

// How large and how deep a JSON text from outside may be. Checked before parsing: every
// recursive walk over a parsed value (copy, dump, compare, our readers) would otherwise overflow
// the stack on a hostile tree. The members of one object need no bound of their own: reading is
// linear in them (see JsonDocumentReader.h).
struct JsonBounds {
    std::size_t maxBytes = 16 * 1024 * 1024;
    int maxDepth = 64;
};

// Raises FormatError, its text starting with `what`, when the text is larger or nests arrays and
// objects deeper than the bounds. Brackets inside strings do not count.
void checkBounds(std::string_view text, const JsonBounds& bounds, const std::string& what);

// Parses text within the bounds, in time linear in its length however many members an object
// has; raises FormatError naming the problem.
Json parse(std::string_view text, const JsonBounds& bounds = {});

// Parses text; nothing when it is not JSON or is past the bounds.
std::optional<Json> tryParse(std::string_view text, const JsonBounds& bounds = {});

// "object", "array", "string", "integer", "number", "boolean" or "null".
const char* typeName(const Json& value);

} // namespace json
} // namespace tandrel
