#pragma once

#include <functional>
#include <string>

namespace tandrel {

// Moves the file at `path` beside itself as "<path>.<tag>", or "<path>.<tag>-2", "-3", … when
// that is taken: a copy kept earlier is never replaced, even by a move racing this one. A link
// is moved itself, never what it points to. The new path, or empty when the file could not be
// moved.
std::string moveAside(const std::string& path, const std::string& tag);

// Renames `from` to `to` unless something is at `to` (or comes there meanwhile): never replaces
// and never copies. False, with errno set (EEXIST when `to` is taken), when it did not.
bool renameNoReplace(const std::string& from, const std::string& to);

// Tests: called with the name about to be tried, just before each rename; empty to stop.
void setBeforeMoveAsideForTests(std::function<void(const std::string& target)> hook);

} // namespace tandrel
