#pragma once

#include <string>

namespace tandrel::ptsl {

// The folder that holds the running program (not the working directory): the native library
// and the assets are delivered beside it. Empty when the platform cannot tell.
std::string programFolder();

} // namespace tandrel::ptsl
