// The editing agent: selection edits, edit mode and tool, undo and redo.

#include "tools/editing/EditingToolset.h"

#include "tools/common/ToolsetSupport.h"
#include "tools/configs/DomainToolsets.h"
#include "tools/configs/ToolSchema.h"
#include "tools/local/ToolFunctionShape.h"

#include "daw/values/EditMode.h"
#include "daw/values/EditTool.h"
#include "daw/values/TextMatching.h"

#include "core/errors/AppError.h"
#include "core/json/JsonCodec.h"
#include "core/log/LogService.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <utility>

namespace tandrel::tools {

namespace {

using agents::SessionMemory;
using agents::ToolResult;
using Facade = std::shared_ptr<DAWFacade>;
using Memory = std::optional<SessionMemory>;

// These bounds feed both the schema the model sees (count minimum and maximum) and the check in
// repeatCount. The error text there spells out 1 and 100, so it must change with them.
constexpr std::int64_t minRepeat = 1;
constexpr std::int64_t maxRepeat = 100;

// Plain functions: g++ 12 miscompiles some braced initializers inside coroutines.
Json editingOperation(const std::string& action)
{
    // The base of every editing request; callers add their own keys, such as count, mode or tool,
    // or merge the model's arguments into it.
    Json operation = Json::object();
    operation["operationType"] = "editing";
    operation["action"] = action;
    return operation;
}

Json resultValueData(const CommandResult<Json>& result)
{
    Json data = Json::object();
    // A command that succeeded without a value, or failed, gives "result": null rather than
    // leaving the key out.
    data["result"] = result.result() ? *result.result() : Json(nullptr);
    return data;
}

Json successFlagData(bool success)
{
    Json data = Json::object();
    data["result"] = success;
    return data;
}

// The failure text that carries the user-facing error, as the selection edits word theirs.
std::string userErrorOf(const CommandResult<Json>& result)
{
    // The user-facing text comes first, then the plain error, then an empty string. For example, a
    // result with only error "no selection" gives "Failed to duplicate selection: no selection".
    return result.userError().value_or(result.error().value_or(""));
}

// "EditMode.grid" for the value "grid"; "Unknown" when the command gave no value.
template <class E>
std::string qualifiedValueText(const CommandResult<Json>& result)
{
    // An absent or non-string value gives "Unknown". A string that matches no enumerator is
    // returned unchanged rather than replaced.
    if (!result.result() || !result.result()->is_string())
        return "Unknown";
    const auto& name = result.result()->get_ref<const std::string&>();
    if (const auto value = enumFromName<E>(name))
        return std::string(enumText(*value));
    return name;
}

// The model's arguments are ignored, since the request carries only the action.
QCoro::Task<ToolResult> duplicateSelection(Json, Memory, Facade facade)
{
    LogService::i("LocalCommandTool: duplicateSelection");
    std::optional<std::string> failure;
    // Any exception, from the request or from building the reply, is turned into a failed
    // ToolResult instead of escaping the coroutine.
    try {
        const auto result = co_await LocalCommandTool::createAndExecuteCommand(editingOperation("duplicateSelection"),
                                                                               std::move(facade));
        co_return toolResult("duplicateSelection", result.isSuccess(),
                             result.isSuccess() ? "Selection duplicated successfully"
                                                : "Failed to duplicate selection: " + userErrorOf(result),
                             resultValueData(result));
    } catch (...) {
        // Only the text is kept here; the reply is sent after the handler.
        failure = errorText(std::current_exception());
    }
    // Reached only after the catch has run, so failure always holds a value here.
    co_return toolResult("duplicateSelection", false, "Failed to duplicate selection: " + *failure, errorData(*failure));
}

// The count the model asked for, 1 when it gave none; the schema's bounds hold here too.
std::int64_t repeatCount(const Json& arguments)
{
    // A missing count means 1. Values 0 or 101 raise ArgumentError, which repeatSelection's
    // handler answers as "Failed to repeat selection: Count must be between 1 and 100, not 101".
    const auto count = json::optional<std::int64_t>(arguments, "count").value_or(1);
    if (count < minRepeat || count > maxRepeat)
        throw ArgumentError("Count must be between 1 and 100, not " + std::to_string(count));
    return count;
}

QCoro::Task<ToolResult> repeatSelection(Json arguments, Memory, Facade facade)
{
    LogService::i("LocalCommandTool: repeatSelection");
    std::optional<std::string> failure;
    try {
        // Validated inside the try and before the request is built, so a bad count sends nothing
        // to the DAW.
        const auto count = repeatCount(arguments);
        auto operation = editingOperation("repeatSelection");
        operation["count"] = count;
        const auto result = co_await LocalCommandTool::createAndExecuteCommand(std::move(operation), std::move(facade));
        auto data = resultValueData(result);
        // The count is echoed back with the result, so the model sees how many repeats were asked
        // for, e.g. {"result": ..., "count": 3}.
        data["count"] = count;
        co_return toolResult("repeatSelection", result.isSuccess(),
                             result.isSuccess() ? "Selection repeated " + std::to_string(count) + " times successfully"
                                                : "Failed to repeat selection: " + userErrorOf(result),
                             std::move(data));
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    co_return toolResult("repeatSelection", false, "Failed to repeat selection: " + *failure, errorData(*failure));
}

// Unlike the selection edits, this has no try, so an exception reaches whoever awaits the task.
// Its failure text uses only error, not userError, and its data is just the success flag.
QCoro::Task<ToolResult> flagTool(std::string name, Json arguments, Facade facade, std::string successText,
                                 std::string failureText)
{
    LogService::i("LocalCommandTool: " + name);
    // The model's arguments, rationale included, are merged into the request built from the tool's
    // name.
    auto operation = mergeArguments(editingOperation(name), arguments);
    const auto result = co_await LocalCommandTool::createAndExecuteCommand(std::move(operation), std::move(facade));
    co_return toolResult(name, result.isSuccess(),
                         result.isSuccess() ? successText : failureText + result.error().value_or(""),
                         successFlagData(result.isSuccess()));
}

QCoro::Task<ToolResult> copy(Json arguments, Memory, Facade facade)
{
    // Not a coroutine itself; it returns flagTool's task, so the moved arguments and facade live
    // in that coroutine's frame.
    return flagTool("copy", std::move(arguments), std::move(facade), "Copied successfully", "Failed to copy: ");
}

QCoro::Task<ToolResult> paste(Json arguments, Memory, Facade facade)
{
    return flagTool("paste", std::move(arguments), std::move(facade), "Pasted successfully", "Failed to paste: ");
}

// E selects the enum used to render the returned value. For example, getEditMode gives "Current
// edit mode: " followed by qualifiedValueText's rendering of the DAW's answer.
template <class E>
QCoro::Task<ToolResult> getValueTool(std::string name, Json arguments, Facade facade, std::string successText,
                                     std::string failureText)
{
    LogService::i("LocalCommandTool: " + name);
    auto operation = mergeArguments(editingOperation(name), arguments);
    const auto result = co_await LocalCommandTool::createAndExecuteCommand(std::move(operation), std::move(facade));
    // The success text is built whether or not the command succeeded. wordedResult is given both
    // texts and the result.
    co_return wordedResult(name, result, successText + qualifiedValueText<E>(result), failureText);
}

QCoro::Task<ToolResult> getEditMode(Json arguments, Memory, Facade facade)
{
    return getValueTool<EditMode>("getEditMode", std::move(arguments), std::move(facade), "Current edit mode: ",
                                  "Failed to get edit mode: ");
}

QCoro::Task<ToolResult> getEditTool(Json arguments, Memory, Facade facade)
{
    return getValueTool<EditTool>("getEditTool", std::move(arguments), std::move(facade), "Current edit tool: ",
                                  "Failed to get edit tool: ");
}

// What a setter needs to know about its value besides its type.
struct ValueSetter {
    // Names the tool and also the action sent in the request.
    std::string tool;
    // Used as the argument key read from the model, as the request key, and in the success text.
    std::string key; // "mode" or "tool"
    // Must be non-empty and start with a lowercase letter, because the missing-value reply
    // capitalises it by shifting the first character.
    std::string what; // "edit mode"
    std::string choices; // "(slip, spot, grid, shuffle)"
};

// The factory would read a text it does not know as its default value and set that; the model
// asked for something else, so such a text is refused before any request.
template <class E>
QCoro::Task<ToolResult> setValueTool(ValueSetter setter, Json arguments, Facade facade)
{
    LogService::i("LocalCommandTool: " + setter.tool);
    const auto text = json::optional<std::string>(arguments, setter.key);
    // A missing value is answered without any request, as e.g. "Edit mode must be specified (slip,
    // spot, grid, shuffle)", with no error data.
    if (!text) {
        std::string what = setter.what;
        what[0] = static_cast<char>(what[0] - 'a' + 'A');
        co_return toolResult(setter.tool, false, what + " must be specified " + setter.choices);
    }
    const std::string failureText = "Failed to set " + setter.what + ": ";
    // The check ignores case, so "Grid" passes, and the request then carries "Grid" exactly as the
    // model typed it.
    if (!enumFromNameIgnoringCase<E>(*text)) {
        // For example, mode "ripple" gives "Failed to set edit mode: Unknown edit mode \"ripple\"
        // (slip, spot, grid, shuffle)".
        const std::string problem = "Unknown " + setter.what + " \"" + *text + "\" " + setter.choices;
        co_return toolResult(setter.tool, false, failureText + problem, errorData(problem));
    }
    auto operation = editingOperation(setter.tool);
    // The checked text is placed under the key before the model's other arguments are merged in.
    operation[setter.key] = *text;
    operation = mergeArguments(std::move(operation), arguments);
    const auto result = co_await LocalCommandTool::createAndExecuteCommand(std::move(operation), std::move(facade));
    // The success text uses the key, not the description, e.g. "Edit mode set to grid" or "Edit
    // tool set to smart".
    co_return wordedResult(setter.tool, result, "Edit " + setter.key + " set to " + *text, failureText);
}

QCoro::Task<ToolResult> setEditMode(Json arguments, Memory, Facade facade)
{
    return setValueTool<EditMode>({"setEditMode", "mode", "edit mode", "(slip, spot, grid, shuffle)"},
                                  std::move(arguments), std::move(facade));
}

QCoro::Task<ToolResult> setEditTool(Json arguments, Memory, Facade facade)
{
    return setValueTool<EditTool>(
        {"setEditTool", "tool", "edit tool", "(zoomer, trim, selector, grabber, scrubber, pencil, smart)"},
        std::move(arguments), std::move(facade));
}

// runWordedTool receives the base request and the model's arguments separately, along with both
// texts.
QCoro::Task<ToolResult> wordedEditingTool(std::string name, Json arguments, Facade facade, std::string successText,
                                          std::string failureText)
{
    return runWordedTool(name, editingOperation(name), std::move(arguments), std::move(facade), std::move(successText),
                         std::move(failureText));
}

QCoro::Task<ToolResult> clear(Json arguments, Memory, Facade facade)
{
    return wordedEditingTool("clear", std::move(arguments), std::move(facade), "Selection cleared", "Failed to clear: ");
}

QCoro::Task<ToolResult> cut(Json arguments, Memory, Facade facade)
{
    return wordedEditingTool("cut", std::move(arguments), std::move(facade), "Selection cut to clipboard",
                             "Failed to cut: ");
}

QCoro::Task<ToolResult> undo(Json arguments, Memory, Facade facade)
{
    return wordedEditingTool("undo", std::move(arguments), std::move(facade), "Undo performed", "Failed to undo: ");
}

QCoro::Task<ToolResult> redo(Json arguments, Memory, Facade facade)
{
    return wordedEditingTool("redo", std::move(arguments), std::move(facade), "Redo performed", "Failed to redo: ");
}

// Every tool built here gets a rationale property appended after its own. Whether rationale is
// required depends on the list the caller passes, so duplicateSelection offers it but requires
// nothing.
agents::AgentTool tool(std::string name, std::string description, std::vector<std::pair<std::string, Json>> properties,
                       std::vector<std::string> required)
{
    properties.emplace_back(rationaleName, rationaleProperty());
    return agents::AgentTool{std::move(name), std::move(description), "function",
                             toolParameters(std::move(properties), std::move(required))};
}

agents::AgentTool plainTool(std::string name, std::string description)
{
    // A tool with no properties of its own, for which rationale is the only property and it is
    // required.
    return tool(std::move(name), std::move(description), {}, {rationaleName});
}

// A string restricted to the listed values; the lists passed in match the choices texts used by
// setEditMode and setEditTool.
Json enumProperty(const std::string& description, std::vector<std::string> values)
{
    Json property = Json::object();
    property["type"] = "string";
    property["enum"] = std::move(values);
    property["description"] = description;
    return property;
}

std::vector<agents::AgentTool> editingTools()
{
    // An integer schema bounded by the same constants that repeatCount enforces.
    Json count = Json::object();
    count["type"] = "integer";
    count["minimum"] = minRepeat;
    count["maximum"] = maxRepeat;
    count["description"] = "Number of times to repeat the selection (1-100)";
    // The model sees the tools in this order. The twelve names here are the same twelve keys as in
    // editingToolFunctions, which supplies the executors.
    return {
        tool("duplicateSelection", "Duplicate content of already selected tracks within current timeline selection", {},
             {}),
        tool("repeatSelection",
             "Repeat content of already selected tracks within current timeline selection a specified number of times",
             {{"count", count}}, {"count", rationaleName}),
        plainTool("copy", "Copy the content of currently selected tracks with current timeline selection"),
        plainTool("paste", "Paste the already copied content at the current timeline position"),
        plainTool("getEditMode", "Get the current edit mode (slip, spot, grid, or shuffle)"),
        tool("setEditMode", "Sets the edit mode for timeline editing (slip, spot, grid, or shuffle)",
             {{"mode", enumProperty("The edit mode to set", {"slip", "spot", "grid", "shuffle"})}},
             {"mode", rationaleName}),
        plainTool("getEditTool", "Get the currently selected edit tool"),
        tool("setEditTool", "Sets the edit tool for selecting and manipulating regions",
             {{"tool", enumProperty("The edit tool to set",
                                    {"zoomer", "trim", "selector", "grabber", "scrubber", "pencil", "smart"})}},
             {"tool", rationaleName}),
        plainTool("clear", "Clear the selected regions (delete without copying to clipboard)"),
        plainTool("cut", "Cut the selected regions (delete and copy to clipboard)"),
        plainTool("undo", "Undo the last editing operation"),
        plainTool("redo", "Redo the last undone operation"),
    };
}

std::string editingInstructions()
{
    // Generated from the function table, so adding a function there also adds a line such as
    // "-duplicateSelection" to the built-in instructions.
    std::vector<std::string> lines{"You are a ProTools editing agent.", "", "You know how to:"};
    for (const auto& function : editingToolFunctions())
        lines.push_back("-" + function.name);
    lines.insert(lines.end(),
                 {"", "You will always answer with function-call results.", "", "Rules:",
                  "-Before performing any action, ensure a track is selected.",
                  "-If no track is selected: use the last-touched track if available, else use the last-created "
                  "track, else ask the user which track to perform the action on."});
    return instructionLines(lines);
}

} // namespace

const std::vector<LocalToolFunction>& editingToolFunctions()
{
    // Built once on first use; it serves both the instruction text and the executors made for each
    // facade.
    static const std::vector<LocalToolFunction> functions{
        {"duplicateSelection", duplicateSelection},
        {"repeatSelection", repeatSelection},
        {"copy", copy},
        {"paste", paste},
        {"getEditMode", getEditMode},
        {"setEditMode", setEditMode},
        {"getEditTool", getEditTool},
        {"setEditTool", setEditTool},
        {"clear", clear},
        {"cut", cut},
        {"undo", undo},
        {"redo", redo},
    };
    return functions;
}

DomainToolset editingAgentToolset()
{
    // The instructions and tools are rebuilt on each call. The lambda wraps the whole function
    // table for whichever facade the configuration is built with.
    return DomainToolset{editingInstructions(), editingTools(),
                         [](std::shared_ptr<DAWFacade> facade) { return wrapAll(editingToolFunctions(), facade); }};
}

} // namespace tandrel::tools
