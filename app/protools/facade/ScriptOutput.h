#pragma once

#include "daw/values/Insert.h"

#include <optional>
#include <string>
#include <string_view>

// How the AppleScript files' printed answers are read back: the other half of ScriptArguments.h.
namespace tandrel {

// A tempo as GetTempo prints it: the whole text must be a finite decimal number; raises
// FormatError otherwise.
double parseTempo(std::string_view text);

// The insert slot letter FindFirstFreeInsertSlot prints ("a" to "j", any case, blanks around);
// nothing for any other text.
std::optional<Insert> parseInsertSlot(std::string_view output);

} // namespace tandrel
