#pragma once

#include <string>

namespace tandrel {

// The running program's file with its links resolved, not the working directory's idea of it.
// Empty when the system cannot say. One file per platform: ProgramPathLinux.cpp, ProgramPathMac.cpp.
std::string programPath();

} // namespace tandrel
