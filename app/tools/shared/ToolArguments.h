#pragma once

#include "core/json/Json.h"

#include <string>
#include <string_view>
#include <vector>

// Checks the domain tools make on the model's arguments before anything reaches Pro Tools.
namespace tandrel::tools {

// The member, or null when it is absent or null.
const Json* presentArgument(const Json& arguments, std::string_view key);

// Why a name that becomes a file or folder name cannot be used, or "" when it can: empty, "."
// or "..", a "/" or a control character (NUL included) would make the path mean something else.
std::string fileNameProblem(std::string_view name);

// Why a folder to write into cannot be used, or "": it must be absolute, hold no ".." step and
// no control character.
std::string outputDirectoryProblem(std::string_view directory);

// "a, b" and so on.
std::string joined(const std::vector<std::string>& parts, std::string_view separator);

} // namespace tandrel::tools
