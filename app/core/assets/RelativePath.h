#pragma once

#include <string_view>

namespace tandrel {

// True for a "/"-separated path that stays below the folder it is joined to: not empty, not
// absolute, and no empty, "." or ".." part. Symbolic links are the caller's to check.
bool isContainedRelativePath(std::string_view path);

} // namespace tandrel
