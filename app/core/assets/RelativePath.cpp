/*
 * Checks a key path part by part, splitting it on "/".
 */
#include "RelativePath.h"

#include <algorithm>

namespace tandrel {

bool isContainedRelativePath(std::string_view path)
{
    if (path.empty() || path.front() == '/')
        return false;
    std::size_t start = 0;
    // Running the loop through start == size makes a trailing "/" yield an empty last part, so
    // "a/" is refused.
    while (start <= path.size()) {
        const auto end = std::min(path.find('/', start), path.size());
        const auto part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string_view::npos)
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace tandrel
