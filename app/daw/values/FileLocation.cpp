/*
 * Formats a file entry as text and hashes it from the same three fields that operator== compares,
 * so equal entries hash alike.
 */
#include "FileLocation.h"

namespace tandrel {

std::string FileLocation::toString() const
{
    return "FileLocation(path: " + path + ", isOnline: " + (isOnline ? "true" : "false")
           + ", fileId: " + fileId.value_or("null") + ")";
}

} // namespace tandrel

std::size_t std::hash<tandrel::FileLocation>::operator()(const tandrel::FileLocation& location) const noexcept
{
    std::size_t seed = std::hash<std::string>{}(location.path);
    // Mixing with shifts makes the result depend on field order, not just on the set of hashes.
    const auto combine = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
    combine(std::hash<bool>{}(location.isOnline));
    combine(std::hash<std::optional<std::string>>{}(location.fileId));
    return seed;
}
