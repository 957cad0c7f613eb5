#pragma once

#include "tools/local/LocalCommandTool.h"

#include <vector>

namespace tandrel::tools {

// The editing agent's tool functions, in the order of its tools.
const std::vector<LocalToolFunction>& editingToolFunctions();

} // namespace tandrel::tools
