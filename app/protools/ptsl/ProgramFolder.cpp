/*
 * Strips the program's file name from its path. An empty path stays empty.
 */
#include "ProgramFolder.h"

#include "core/platform/ProgramPath.h"

#include <filesystem>

namespace tandrel::ptsl {

std::string programFolder()
{
    const std::string program = programPath();
    return program.empty() ? std::string() : std::filesystem::path(program).parent_path().string();
}

} // namespace tandrel::ptsl
