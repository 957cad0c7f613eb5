#pragma once

#include "tools/local/LocalCommandTool.h"

#include <vector>

namespace tandrel::tools {

// The routing agent's tool functions, in the order of its tools.
const std::vector<LocalToolFunction>& routingToolFunctions();

} // namespace tandrel::tools
