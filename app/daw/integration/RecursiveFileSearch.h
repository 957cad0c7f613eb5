#pragma once

#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

namespace tandrel {

// Lists a folder tree and returns the regular files whose path ("/"-separated, starting with the
// root as given) `matches` accepts, sorted by that path. Symbolic links to files count as files;
// linked folders are not entered. A small tree is listed on the caller's thread alone; a large one
// (a full preset library is thousands of small folders) on several threads at once, so `matches`
// must be safe to call concurrently.
// A folder below the root that cannot be listed is skipped with a warning; only a root that
// cannot be listed raises StateError.
std::vector<std::filesystem::path> findFilesRecursively(const std::filesystem::path& root,
                                                        const std::function<bool(std::string_view path)>& matches);

} // namespace tandrel
