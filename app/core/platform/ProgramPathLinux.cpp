/*
 * Reads the /proc/self/exe link; any error, such as a system without /proc, gives an empty string.
 */
#include "core/platform/ProgramPath.h"

#include <filesystem>
#include <system_error>

namespace tandrel {

std::string programPath()
{
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.string();
}

} // namespace tandrel
