#pragma once

#include "agents/records/AgentRecords.h"

#include <string>
#include <utility>
#include <vector>

namespace tandrel::tools {

// {"type": "object", "properties": ..., "required": [...]}, in this order, as every tool of every
// agent has it. Properties keep the order they are given in.
Json toolParameters(std::vector<std::pair<std::string, Json>> properties, std::vector<std::string> required = {});

// {"type": "string", "description": ...}
Json stringProperty(const std::string& description);

// The model's stated reason for a call. Nearly every tool offers it so the reasoning shows up in
// traces; no tool function reads it.
Json rationaleProperty();
inline constexpr const char* rationaleName = "rationale";

// The fallback tool of the sub-agents. It never has an executor: the sub-agent's function-call
// controller answers it itself.
agents::AgentTool handleFallbackTool();
inline constexpr const char* handleFallbackName = "handleFallback";

} // namespace tandrel::tools
