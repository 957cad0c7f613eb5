#pragma once

#include "tools/local/LocalCommandTool.h"

#include "agents/records/AgentRecords.h"

#include "core/json/Json.h"

#include <map>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tandrel::tools {

// Each tool name to its function wrapped in the local executor, bound to the facade.
std::map<std::string, agents::ToolExecutor> wrapAll(const std::vector<LocalToolFunction>& functions,
                                                    const std::shared_ptr<DAWFacade>& facade);

// The function of that name in the list; an ArgumentError when there is none.
const LocalToolFunction& functionNamed(const std::vector<LocalToolFunction>& functions, std::string_view name);

// {"type": "integer", "description": ...} and the like.
Json typedProperty(const std::string& type, const std::string& description);

// The track type enum that several tools share, keys type, description, enum.
Json trackTypeProperty();

// The instruction text of the lines, each followed by a line feed.
std::string instructionLines(const std::vector<std::string>& lines);

// {"operationType": family, "action": action}: the start of an operation map for the factory.
// A plain function: g++ 12 miscompiles some braced initializers inside coroutines.
Json operationOf(const std::string& family, const std::string& action);

// {"error": text}
Json errorData(const std::string& text);

} // namespace tandrel::tools

namespace tandrel::tools {

// A function tool with these properties, in order, and required names.
agents::AgentTool functionTool(std::string name, std::string description,
                               std::vector<std::pair<std::string, Json>> properties, std::vector<std::string> required);

// {"type": "string", "description": ..., "enum": [...]}, keys in this order.
Json describedEnumProperty(const std::string& description, std::vector<std::string> values);

} // namespace tandrel::tools
