#pragma once

#include <filesystem>
#include <string_view>

namespace tandrel {

// folder + "/" + relative, checked to stay inside folder: the relative part may not be absolute
// or hold "..", and no symbolic link on the way (the file itself included) may lead out of the
// folder or nowhere. Raises ArgumentError otherwise. `folder` must exist.
std::filesystem::path containedPath(const std::filesystem::path& folder, std::string_view relative);

} // namespace tandrel
