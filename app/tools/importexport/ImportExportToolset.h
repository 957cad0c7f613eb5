#pragma once

#include "tools/local/LocalCommandTool.h"

#include <vector>

namespace tandrel::tools {

// The import/export agent's tool functions: exportMix.
const std::vector<LocalToolFunction>& importExportToolFunctions();

} // namespace tandrel::tools
