#include "ProgramFolder.h"

#include <filesystem>
#include <system_error>

#if defined(__APPLE__)
#include <mach-o/dyld.h>

#include <cstdint>
#include <vector>
#endif

namespace tandrel::ptsl {

std::string programFolder()
{
    std::error_code error;
#if defined(__APPLE__)
    std::uint32_t size = 0;
    _NSGetExecutablePath(nullptr, &size);
    std::vector<char> buffer(size + 1, '\0');
    if (_NSGetExecutablePath(buffer.data(), &size) != 0)
        return {};
    const auto program = std::filesystem::canonical(buffer.data(), error);
#else
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
#endif
    if (error)
        return {};
    return program.parent_path().string();
}

} // namespace tandrel::ptsl
