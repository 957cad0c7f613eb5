#pragma once

#include "tools/local/LocalCommandTool.h"

#include <vector>

namespace tandrel::tools {

// The plug-in agent's tool functions, in the order of its tools.
const std::vector<LocalToolFunction>& pluginToolFunctions();

} // namespace tandrel::tools
