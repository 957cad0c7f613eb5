/*
 * Builds the operation data map that a tool function hands to the command factory, and turns the
 * command's result into a ToolResult. mergeArguments puts the function's own keys first and the
 * model's arguments after them. It drops every argument that isCommandSelectingKey accepts, so the
 * model cannot switch the command. runStandardTool and runWordedTool chain the merge,
 * LocalCommandTool::createAndExecuteCommand and one of the two mappings. standardResult keeps the
 * command's own message, while wordedResult puts the tool's fixed texts in its place.
 */
#include "tools/local/ToolFunctionShape.h"

#include "tools/local/LocalCommandTool.h"

#include "core/json/JsonCodec.h"
#include "core/json/JsonMembers.h"
#include "core/log/LogService.h"

#include <utility>
#include <vector>

namespace tandrel::tools {

bool isCommandSelectingKey(std::string_view key)
{
    return key == "operationType" || key == "action" || key == "updateType";
}

Json mergeArguments(Json operation, const Json& arguments)
{
    if (!arguments.is_object())
        json::throwNotObject("arguments", arguments);
    // A null operation becomes an empty object so that get_ref below finds an object. Any other
    // non-object operation would make get_ref throw.
    if (operation.is_null())
        operation = Json::object();
    // Gathered and built once: assigning each argument into the ordered map scans it, which is
    // quadratic in the arguments a model sends.
    auto& own = operation.get_ref<Json::object_t&>();
    std::vector<json::Member> members;
    members.reserve(own.size() + arguments.size());
    // operation is this function's own copy, so moving its values out leaves the caller's map
    // untouched. The moved-from entries are not read again.
    for (auto& [key, value] : own)
        members.emplace_back(key, std::move(value));
    // Arguments follow the function's keys in the order items() yields them. For example,
    // {"action":"delete","name":"x"} contributes only name, and the dropped key is logged as a
    // warning.
    for (const auto& [key, value] : arguments.items()) {
        if (isCommandSelectingKey(key)) {
            LogService::w("LocalCommandTool: argument \"" + key + "\" ignored: it would choose another command");
            continue;
        }
        members.emplace_back(key, value);
    }
    return json::objectOfMembers(members);
}

agents::ToolResult toolResult(std::string toolName, bool success, std::string message, Json data)
{
    agents::ToolResult result;
    result.toolName = std::move(toolName);
    result.success = success;
    result.message = std::move(message);
    result.data = std::move(data);
    return result;
}

agents::ToolResult standardResult(std::string toolName, const CommandResult<Json>& result)
{
    std::string message;
    // The user-facing error wins over the plain error. When the result has neither, the message
    // stays empty, as it does on success.
    if (result.userError())
        message = *result.userError();
    else if (result.error())
        message = *result.error();
    return toolResult(std::move(toolName), result.isSuccess(), std::move(message), result.dataToJson());
}

agents::ToolResult wordedResult(std::string toolName, const CommandResult<Json>& result, std::string_view successText,
                                std::string_view failureText)
{
    auto mapped = standardResult(std::move(toolName), result);
    // The success text replaces whatever standardResult chose. On failure only error() is
    // appended, never userError(): "Failed: " with error "timeout" gives "Failed: timeout", and
    // with no error just "Failed: ". The data stays as standardResult set it.
    if (result.isSuccess())
        mapped.message = std::string(successText);
    else
        mapped.message = std::string(failureText) + result.error().value_or("");
    return mapped;
}

QCoro::Task<agents::ToolResult> runStandardTool(std::string toolName, Json operation, Json arguments,
                                                std::shared_ptr<DAWFacade> facade)
{
    LogService::i("LocalCommandTool: " + toolName);
    // A FormatError from a non-object arguments value leaves this task before any command runs;
    // nothing here catches it.
    auto data = mergeArguments(std::move(operation), arguments);
    const auto result = co_await LocalCommandTool::createAndExecuteCommand(std::move(data), std::move(facade));
    co_return standardResult(std::move(toolName), result);
}

QCoro::Task<agents::ToolResult> runWordedTool(std::string toolName, Json operation, Json arguments,
                                              std::shared_ptr<DAWFacade> facade, std::string successText,
                                              std::string failureText)
{
    LogService::i("LocalCommandTool: " + toolName);
    auto data = mergeArguments(std::move(operation), arguments);
    const auto result = co_await LocalCommandTool::createAndExecuteCommand(std::move(data), std::move(facade));
    co_return wordedResult(std::move(toolName), result, successText, failureText);
}

} // namespace tandrel::tools
