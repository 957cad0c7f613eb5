#pragma once

#include "agents/records/AgentRecords.h"
#include "daw/commands/CommandResult.h"

#include "core/json/Json.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <string>
#include <string_view>

namespace tandrel {
class DAWFacade;
}

// What every tool function shares: the operation data map built from its own keys and the
// model's arguments, and the two ways a command result becomes the tool's result.
namespace tandrel::tools {

// The function's own keys, then every argument of the model. An argument replaces a key of the
// same name, so the map carries what the model sent, except the keys that choose the command
// ("operationType", "action", "updateType"): a model argument must not pick another command.
// Arguments that are not a JSON object raise a FormatError.
Json mergeArguments(Json operation, const Json& arguments);

// True for the keys that only the tool function itself may set.
bool isCommandSelectingKey(std::string_view key);

// A tool function's result; the registry fills in the agent's name.
agents::ToolResult toolResult(std::string toolName, bool success, std::string message, Json data = Json::object());

// The result with the command's own wording: the user-facing error, else the error, else "".
agents::ToolResult standardResult(std::string toolName, const CommandResult<Json>& result);

// The result with the tool's wording: the success text, or the failure text followed by the
// command's error.
agents::ToolResult wordedResult(std::string toolName, const CommandResult<Json>& result, std::string_view successText,
                                std::string_view failureText);

// The whole of a plain tool function: log its name, merge the arguments into its operation,
// run the command and map the result the standard way.
QCoro::Task<agents::ToolResult> runStandardTool(std::string toolName, Json operation, Json arguments,
                                                std::shared_ptr<DAWFacade> facade);

// As runStandardTool, with the worded mapping.
QCoro::Task<agents::ToolResult> runWordedTool(std::string toolName, Json operation, Json arguments,
                                              std::shared_ptr<DAWFacade> facade, std::string successText,
                                              std::string failureText);

} // namespace tandrel::tools
