#pragma once

#include "daw/values/Clip.h"

#include <optional>
#include <string_view>
#include <vector>

namespace tandrel {

// Reads a GetClipList answer's text straight into clips, without a JSON tree in between: a
// session of 10,000 clips answers with megabytes. Gives the same clips as decoding the text and
// reading each item with Clip::fromJson; nothing when the text is anything but a well-formed
// answer (bad JSON, a wrong type, a repeated key), so that the caller takes the ordinary road
// and reports the problem as it always does. Always nothing in builds without simdjson.
std::optional<std::vector<Clip>> decodeClipListText(std::string_view text);

} // namespace tandrel
