#include "core/platform/ProgramPath.h"

#include <mach-o/dyld.h>

#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

namespace tandrel {

std::string programPath()
{
    // The first call says how long the path is.
    std::uint32_t size = 0;
    _NSGetExecutablePath(nullptr, &size);
    std::vector<char> buffer(size + 1, '\0');
    if (_NSGetExecutablePath(buffer.data(), &size) != 0)
        return {};
    std::error_code error;
    const auto program = std::filesystem::canonical(buffer.data(), error);
    return error ? std::string() : program.string();
}

} // namespace tandrel
