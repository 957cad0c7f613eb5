#pragma once

#include "core/json/Json.h"

#include <string>
#include <string_view>

namespace tandrel::json {

// The outcome of reading one JSON text into a document.
struct DocumentRead {
    enum class Failure { none, notJson, tooDeep };

    Json value;
    Failure failure = Failure::none;
    // The parser's message when the text is not JSON.
    std::string problem;
};

// Reads a whole JSON text in time linear in its length. The stock parser inserts each member into
// the ordered object by comparing its key with every earlier one, so an object of many members
// took quadratic time; here members are gathered first and repeated keys found through a hash
// keyed per process, so keys chosen to collide do not slow it either.
// A repeated key keeps its first place and its last value, as with the stock parser. Arrays and
// objects nested past `maxDepth` stop the reading with `tooDeep`. No size bound is checked.
DocumentRead readDocument(std::string_view text, int maxDepth);

} // namespace tandrel::json
