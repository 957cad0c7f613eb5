// The view agent: zooming the timeline horizontally and vertically.

#include "tools/view/ViewToolset.h"

#include "tools/common/ToolsetSupport.h"
#include "tools/configs/DomainToolsets.h"
#include "tools/configs/ToolSchema.h"
#include "tools/local/ToolFunctionShape.h"

#include "core/errors/AppError.h"
#include "core/json/JsonCodec.h"
#include "core/log/LogService.h"

#include <cstdint>
#include <exception>
#include <utility>

namespace tandrel::tools {

namespace {

using agents::SessionMemory;
using agents::ToolResult;
using Facade = std::shared_ptr<DAWFacade>;
using Memory = std::optional<SessionMemory>;

// The words of one zoom direction.
struct ZoomWords {
    // The action serves both as the tool name given to toolResult and as the action field of each
    // view operation.
    std::string action; // "zoomIn"
    std::string direction; // "in"
    std::string title; // "Zoom in"
};

// The defaults, three horizontal steps and no vertical, apply when steps is missing or null.
struct ZoomSteps {
    std::int64_t horizontal = 3;
    std::int64_t vertical = 0;
};

// [horizontal, vertical]; [3, 0] when absent. The schema asks for exactly two elements.
ZoomSteps zoomSteps(const Json& arguments)
{
    // An absent or null steps value returns the defaults without any error.
    const Json* steps = json::find(arguments, "steps");
    if (!steps || steps->is_null())
        return {};
    // FormatError and ArgumentError thrown here are caught in zoom and turned into a failed
    // result.
    if (!steps->is_array())
        throw FormatError("steps must be a list of two integers");
    if (steps->size() != 2)
        throw ArgumentError("steps must hold two integers [horizontal, vertical], not " + std::to_string(steps->size()));
    // A null element counts as 0, so [null, 2] gives horizontal 0 and vertical 2. Other elements
    // are read through json::read under the name "steps".
    const auto count = [](const Json& element) {
        return element.is_null() ? std::int64_t{0} : json::read<std::int64_t>(element, "steps");
    };
    return {count((*steps)[0]), count((*steps)[1])};
}

// For example, ("zoomOut", "vertical", 3) gives
// {"operationType":"view","action":"zoomOut","dimension":"vertical","steps":3}.
Json zoomOperation(const std::string& action, const std::string& dimension, std::int64_t steps)
{
    Json operation = Json::object();
    operation["operationType"] = "view";
    operation["action"] = action;
    operation["dimension"] = dimension;
    operation["steps"] = steps;
    return operation;
}

// The data echoes the requested steps, even for a dimension that was skipped or failed.
Json zoomData(bool success, const ZoomSteps& steps)
{
    Json data = Json::object();
    data["success"] = success;
    data["horizontal"] = steps.horizontal;
    data["vertical"] = steps.vertical;
    return data;
}

// Used only on the exception path, where the steps may never have been parsed.
Json zoomErrorData()
{
    Json data = Json::object();
    data["success"] = false;
    data["result"] = nullptr;
    return data;
}

// For example, ["Horizontal zoom in: 3 steps", "Vertical zoom failed"] is joined with ", ". An
// empty list gives "No zoom performed".
std::string joined(const std::vector<std::string>& notes)
{
    std::string text;
    for (const auto& note : notes)
        text += (text.empty() ? "" : ", ") + note;
    return text.empty() ? "No zoom performed" : text;
}

QCoro::Task<ToolResult> zoom(ZoomWords words, Json arguments, Facade facade)
{
    LogService::i("LocalCommandTool: " + words.action + " with params: " + json::dumpSafe(arguments));
    // failure is set only in the catch handler. The final co_return is reached only after an
    // exception, so dereferencing it there always finds a value.
    std::optional<std::string> failure;
    try {
        const auto steps = zoomSteps(arguments);
        std::vector<std::string> notes;
        bool success = true;
        // Zero or negative counts skip the call. [0, 0] makes no calls and reports "Zoom in
        // completed: No zoom performed" with success true.
        if (steps.horizontal >= 1) {
            const auto result = co_await LocalCommandTool::createAndExecuteCommand(
                zoomOperation(words.action, "horizontal", steps.horizontal), facade);
            if (result.isSuccess()) {
                notes.push_back("Horizontal zoom " + words.direction + ": " + std::to_string(steps.horizontal) + " steps");
            } else {
                notes.push_back("Horizontal zoom failed");
                success = false;
            }
        }
        // The vertical call is made whatever became of the horizontal one.
        if (steps.vertical > 0) {
            const auto result = co_await LocalCommandTool::createAndExecuteCommand(
                zoomOperation(words.action, "vertical", steps.vertical), facade);
            if (result.isSuccess()) {
                notes.push_back("Vertical zoom " + words.direction + ": " + std::to_string(steps.vertical) + " steps");
            } else {
                notes.push_back("Vertical zoom failed");
                success = false;
            }
        }
        // For example, [3, 2] with a failed vertical call gives success false and "Zoom in failed:
        // Horizontal zoom in: 3 steps, Vertical zoom failed".
        co_return toolResult(words.action, success,
                             words.title + (success ? " completed: " : " failed: ") + joined(notes),
                             zoomData(success, steps));
    } catch (...) {
        // errorText turns the caught exception, of any type, into the message text.
        failure = errorText(std::current_exception());
    }
    // For example, steps given as a string yields "Error performing zoom in: " followed by the
    // FormatError text.
    co_return toolResult(words.action, false, "Error performing zoom " + words.direction + ": " + *failure,
                         zoomErrorData());
}

// zoomIn and zoomOut differ only in their words, and both ignore session memory.
QCoro::Task<ToolResult> zoomIn(Json arguments, Memory, Facade facade)
{
    return zoom({"zoomIn", "in", "Zoom in"}, std::move(arguments), std::move(facade));
}

QCoro::Task<ToolResult> zoomOut(Json arguments, Memory, Facade facade)
{
    return zoom({"zoomOut", "out", "Zoom out"}, std::move(arguments), std::move(facade));
}

// Eight lines: seven indented by sixteen blanks, the last the sixteen blanks alone.
std::string stepsDescription(const std::string& first, const std::vector<std::pair<std::string, std::string>>& examples)
{
    const std::string indent(16, ' ');
    std::string text = indent + first;
    // Each example becomes a line of the form "phrase" - [h, v], below the heading line.
    for (const auto& [phrase, pair] : examples)
        text += "\n" + indent + "\"" + phrase + "\" - " + pair;
    return text + "\n" + indent;
}

// minItems and maxItems of 2 mirror the size check in zoomSteps.
Json stepsProperty(const std::string& description)
{
    Json property = Json::object();
    property["type"] = "array";
    property["items"] = Json::object();
    property["items"]["type"] = "integer";
    property["minItems"] = 2;
    property["maxItems"] = 2;
    property["description"] = description;
    return property;
}

// Both tools list steps and the rationale as required.
std::vector<agents::AgentTool> viewTools()
{
    const auto in = stepsDescription("Zoom steps as [horizontal, vertical]. Examples:",
                                     {{"a bit", "[1, 0]"},
                                      {"zoom in", "[3, 0]"},
                                      {"a lot", "[5, 0]"},
                                      {"way in", "[6, 0]"},
                                      {"make waveform bigger", "[0, 3]"},
                                      {"I want to see it better", "[2, 2]"}});
    // The zoom-out heading omits "Examples:" but still takes six examples.
    const auto out = stepsDescription("Zoom steps as [horizontal, vertical].",
                                      {{"a bit", "[1, 0]"},
                                       {"zoom out", "[3, 0]"},
                                       {"a lot", "[5, 0]"},
                                       {"way out", "[6, 0]"},
                                       {"make the track smaller", "[0, 3]"},
                                       {"I want to see the full timeline", "[10, 5]"}});
    return {
        functionTool("zoomIn", "Zoom in the timeline view",
                     {{"steps", stepsProperty(in)}, {rationaleName, rationaleProperty()}}, {"steps", rationaleName}),
        functionTool("zoomOut", "Zoom out the timeline view",
                     {{"steps", stepsProperty(out)}, {rationaleName, rationaleProperty()}}, {"steps", rationaleName}),
    };
}

} // namespace

const std::vector<LocalToolFunction>& viewToolFunctions()
{
    // The function-local static is built once on first use. The returned reference stays valid for
    // the rest of the program.
    static const std::vector<LocalToolFunction> functions{{"zoomIn", zoomIn}, {"zoomOut", zoomOut}};
    return functions;
}

DomainToolset viewAgentToolset()
{
    // The aggregate fields are, in order, the instructions, the tool schemas and the executor
    // factory. Each factory call binds zoomIn and zoomOut to the given facade through wrapAll.
    return DomainToolset{instructionLines({"You are a ProTools view agent.", "You know how to:", "- zoomIn",
                                           "- zoomOut", "", "You will always answer with function call results."}),
                         viewTools(),
                         [](std::shared_ptr<DAWFacade> facade) { return wrapAll(viewToolFunctions(), facade); }};
}

} // namespace tandrel::tools
