#pragma once

#include <string>

namespace tandrel {

// Moves the file at `path` beside itself as "<path>.<tag>", or "<path>.<tag>-2", "-3", … when
// that is taken: a copy kept earlier is never replaced, even by a move racing this one. The new
// path, or empty when the file could not be moved.
std::string moveAside(const std::string& path, const std::string& tag);

} // namespace tandrel
