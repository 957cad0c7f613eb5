#include "ContainedPath.h"

#include "core/assets/RelativePath.h"
#include "core/errors/AppError.h"

#include <algorithm>

namespace tandrel {

namespace fs = std::filesystem;

namespace {

bool isInside(const fs::path& path, const fs::path& root)
{
    const auto [rootEnd, pathAt] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return rootEnd == root.end();
}

[[noreturn]] void escapes(std::string_view relative)
{
    throw ArgumentError("Path leaves its folder: " + std::string(relative));
}

} // namespace

fs::path containedPath(const fs::path& folder, std::string_view relative)
{
    if (!isContainedRelativePath(relative))
        escapes(relative);
    const auto root = fs::canonical(folder);

    // Walk the parts that exist; a link must resolve to somewhere inside the folder.
    // Parts that do not exist yet are created by us below a checked place.
    fs::path reached = root;
    for (const auto& part : fs::path(std::string(relative))) {
        reached /= part;
        const auto status = fs::symlink_status(reached);
        if (status.type() == fs::file_type::not_found)
            break;
        if (status.type() == fs::file_type::symlink) {
            std::error_code error;
            const auto resolved = fs::canonical(reached, error);
            if (error || !isInside(resolved, root))
                escapes(relative);
            reached = resolved;
        }
    }
    return folder / fs::path(std::string(relative));
}

} // namespace tandrel
