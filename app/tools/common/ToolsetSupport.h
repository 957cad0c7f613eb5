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

// A function tool with these properties, in order, and required names.
agents::AgentTool functionTool(std::string name, std::string description,
                               std::vector<std::pair<std::string, Json>> properties, std::vector<std::string> required);

// {"type": "string", "description": ..., "enum": [...]}, keys in this order.
Json describedEnumProperty(const std::string& description, std::vector<std::string> values);

// Checks the domain tools make on the model's arguments before anything reaches Pro Tools.

// The member, or null when it is absent or null.
const Json* presentArgument(const Json& arguments, std::string_view key);

// Why a name that becomes a file or folder name cannot be used, or "" when it can: empty, "."
// or "..", a "/" or a control character (NUL included) would make the path mean something else.
std::string fileNameProblem(std::string_view name);

// Why a folder to write into cannot be used, or "": it must be absolute, hold no ".." step and
// no control character.
std::string outputDirectoryProblem(std::string_view directory);

// "a, b" and so on.
std::string joined(const std::vector<std::string>& parts, std::string_view separator);

} // namespace tandrel::tools
