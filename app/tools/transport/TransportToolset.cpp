// The transport agent: playback, recording and the count-off.

#include "tools/common/ToolsetSupport.h"
#include "tools/configs/DomainToolsets.h"
#include "tools/configs/ToolSchema.h"
#include "tools/local/LocalCommandTool.h"
#include "tools/local/ToolFunctionShape.h"

#include "core/json/JsonCodec.h"
#include "core/log/LogService.h"

#include <cstdint>
#include <utility>

namespace tandrel::tools {

namespace {

using agents::AgentTool;
using agents::ToolResult;
using Memory = std::optional<agents::SessionMemory>;
using Facade = std::shared_ptr<DAWFacade>;

// The returned text becomes the transport agent's built-in instructions. Its rules have the model
// call navigateToSessionStart before startRecording, and keep setCountOff out of pre-roll and
// post-roll requests.
const char* transportInstructions()
{
    return "You are a ProTools transport agent.\nReply in the shortest way.\nEnglish only.\nNever pass non-English to "
           "sub-agents.\n\nActions:\ngetTransportState, startPlayback, stopPlayback, startRecording, stopRecording, "
           "setCountOff.\n\nRules:\n\nNever use setCountOff when user requests PreRoll or PostRoll.\nBefore any record "
           "action: navigateToSessionStart, then startRecording.\n\nAlways return function-call results.\n  ";
}

// Builds the schemas offered to the model: five tools without arguments, setCountOff with one
// required integer, and the fallback tool. The names here must match the executor keys registered
// in transportAgentToolset.
std::vector<AgentTool> transportTools()
{
    // A plain tool carries only the rationale property and passes no list of required fields.
    auto plain = [](const char* name, const char* description) {
        return AgentTool{name, description, "function", toolParameters({{rationaleName, rationaleProperty()}})};
    };
    // The 0 to 4 bounds here are the same limits that setCountOffSteps enforces in code.
    Json bars = Json::object();
    bars["type"] = "integer";
    bars["description"] = "Number of count off bars (typically 0-4)";
    bars["minimum"] = 0;
    bars["maximum"] = 4;
    return {
        plain("getTransportState", "Get the current transport state including playback and recording status"),
        plain("startPlayback", "Start playback from the current position"),
        plain("stopPlayback", "Stop playback"),
        plain("startRecording", "Start recording on armed tracks"),
        plain("stopRecording", "Stop recording"),
        AgentTool{"setCountOff", "Set count off bars before recording or playback", "function",
                  toolParameters({{"countoffBars", std::move(bars)}, {rationaleName, rationaleProperty()}},
                                 {"countoffBars"})},
        handleFallbackTool(),
    };
}

// Builds the payload shared by the five plain tools. For example, sessionAction("stopPlayback")
// gives {"operationType":"session","action":"stopPlayback"}.
Json sessionAction(const char* action)
{
    return Json{{"operationType", "session"}, {"action", action}};
}

// Session memory is ignored. The payload's action is "transportState", which differs from the tool
// name getTransportState.
QCoro::Task<ToolResult> getTransportState(Json arguments, Memory, Facade facade)
{
    return runStandardTool("getTransportState", sessionAction("transportState"), std::move(arguments),
                           std::move(facade));
}

QCoro::Task<ToolResult> startPlayback(Json arguments, Memory, Facade facade)
{
    return runStandardTool("startPlayback", sessionAction("startPlayback"), std::move(arguments), std::move(facade));
}

QCoro::Task<ToolResult> stopPlayback(Json arguments, Memory, Facade facade)
{
    return runStandardTool("stopPlayback", sessionAction("stopPlayback"), std::move(arguments), std::move(facade));
}

QCoro::Task<ToolResult> startRecording(Json arguments, Memory, Facade facade)
{
    return runStandardTool("startRecording", sessionAction("startRecording"), std::move(arguments),
                           std::move(facade));
}

QCoro::Task<ToolResult> stopRecording(Json arguments, Memory, Facade facade)
{
    return runStandardTool("stopRecording", sessionAction("stopRecording"), std::move(arguments), std::move(facade));
}

// The schema offers 0 to 4 bars; a value outside is refused before Pro Tools sees it.
QCoro::Task<ToolResult> setCountOffSteps(const Json& arguments, Facade facade)
{
    // A missing countoffBars key yields an empty optional, which produces the first failure result
    // below.
    const auto bars = json::optional<std::int64_t>(arguments, "countoffBars");
    if (!bars)
        co_return toolResult("setCountOff", false, "Count off bars must be provided");
    // For example, 5 gives the message "Count off bars must be between 0 and 4, got 5".
    if (*bars < 0 || *bars > 4)
        co_return toolResult("setCountOff", false,
                             "Count off bars must be between 0 and 4, got " + std::to_string(*bars));
    // Unlike the plain tools, this payload uses operationType "transport", and its action name is
    // spelled setCountoffBars.
    Json data = Json::object();
    data["operationType"] = "transport";
    data["action"] = "setCountoffBars";
    data["countoffBars"] = *bars;
    const auto result = co_await LocalCommandTool::createAndExecuteCommand(std::move(data), std::move(facade));
    // On failure, the command result goes to standardResult unchanged, without the bars summary
    // built below.
    if (!result.isSuccess())
        co_return standardResult("setCountOff", result);
    const Json resultData = result.dataToJson();
    // If the command data has no "value" key, the reported result is a null Json.
    const Json* value = json::find(resultData, "value");
    Json reported = Json::object();
    reported["countoffBars"] = *bars;
    reported["result"] = value ? *value : Json();
    // For example, 2 bars gives "Count off set to 2 bars" with data {"countoffBars":2,"result":…}.
    auto answer = toolResult("setCountOff", true, "Count off set to " + std::to_string(*bars) + " bars",
                             std::move(reported));
    co_return answer;
}

QCoro::Task<ToolResult> setCountOff(Json arguments, Memory, Facade facade)
{
    LogService::i("LocalCommandTool: setCountOff");
    LogService::i("LocalCommandTool: setCountOff - params: " + json::dumpSafe(arguments));
    // Exceptions derived from std::exception that surface from the awaited steps become a failed
    // setCountOff result carrying the exception's message.
    try {
        // setCountOffSteps takes arguments by reference. That reference stays valid across the
        // await because it points into this coroutine's own frame.
        co_return co_await setCountOffSteps(arguments, std::move(facade));
    } catch (const std::exception& error) {
        co_return toolResult("setCountOff", false, error.what());
    }
}

} // namespace

DomainToolset transportAgentToolset()
{
    DomainToolset toolset;
    toolset.builtInInstructions = transportInstructions();
    toolset.tools = transportTools();
    // Each call of this factory binds the six functions to the given facade. The map keys are the
    // tool names declared in transportTools.
    toolset.makeExecutors = [](Facade facade) {
        const std::vector<LocalToolFunction> functions{
            {"getTransportState", getTransportState}, {"startPlayback", startPlayback},
            {"stopPlayback", stopPlayback},           {"startRecording", startRecording},
            {"stopRecording", stopRecording},         {"setCountOff", setCountOff},
        };
        std::map<std::string, agents::ToolExecutor> executors;
        // emplace keeps the first entry if two functions share a name.
        for (const auto& function : functions)
            executors.emplace(function.name, wrapLocalToolCall(function, facade));
        return executors;
    };
    return toolset;
}

} // namespace tandrel::tools
