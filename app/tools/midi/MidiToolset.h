#pragma once

#include "tools/local/LocalCommandTool.h"

#include <vector>

namespace tandrel::tools {

// The MIDI agent's tool functions: quantizeClip, behind the tool quantizeMidi.
const std::vector<LocalToolFunction>& midiToolFunctions();

} // namespace tandrel::tools
