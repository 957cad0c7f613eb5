#pragma once

#include "tools/local/LocalCommandTool.h"

#include <vector>

namespace tandrel::tools {

// The view agent's tool functions: zoomIn, zoomOut.
const std::vector<LocalToolFunction>& viewToolFunctions();

} // namespace tandrel::tools
