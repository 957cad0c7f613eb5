// The navigation agent: timeline selection, pre- and post-roll, loop, play position, markers.

#include "tools/common/ToolsetSupport.h"
#include "tools/configs/DomainAgentConfigs.h"
#include "tools/configs/DomainToolsets.h"
#include "tools/configs/ToolSchema.h"
#include "tools/local/LocalCommandTool.h"
#include "tools/local/ToolFunctionShape.h"

#include "core/errors/AppError.h"
#include "core/json/JsonCodec.h"
#include "core/log/LogService.h"
#include "daw/commands/timeline/CreateMarkerCommand.h"
#include "daw/commands/timeline/GetTimelineSelectionCommand.h"
#include "daw/commands/timeline/SelectSongStartToEndCommand.h"
#include "daw/commands/timeline/SetTimelineEndLocationCommand.h"
#include "daw/commands/timeline/SetTimelineStartLocationCommand.h"
#include "daw/values/TimelineLocation.h"
#include "daw/values/TimelineLocationType.h"

#include <utility>

namespace tandrel::tools {

namespace {

using agents::AgentTool;
using agents::ToolResult;
using Memory = std::optional<agents::SessionMemory>;
using Facade = std::shared_ptr<DAWFacade>;

// ---- schemas ----

const char* positionText()
{
    // Shared by every location schema. The text also describes the samples format where a schema's
    // type enum leaves samples out.
    return "Position value. Format depends on type: bars-beats format \"1|1|000\" (bar|beat|ticks), minutes-seconds "
           "format \"00:00.000\" (mm:ss.ms), or sample number for samples type";
}

const char* durationText()
{
    return "Duration value. Format depends on type: bars-beats format \"1|1|000\" (bar|beat|ticks), minutes-seconds "
           "format \"00:00.000\" (mm:ss.ms), or sample number for samples type";
}

// Builds an object schema with two required string properties: innerKey, holding the value text,
// and "type", limited to the given enum. For example, locationObject yields {"position": string,
// "type": one of types}.
Json timelineObject(const char* description, const char* innerKey, const char* innerText, const char* typeText,
                    Json types)
{
    Json type = stringProperty(typeText);
    type["enum"] = std::move(types);
    Json properties = Json::object();
    properties[innerKey] = stringProperty(innerText);
    properties["type"] = std::move(type);
    Json object = Json::object();
    object["type"] = "object";
    object["description"] = description;
    object["properties"] = std::move(properties);
    object["required"] = {innerKey, "type"};
    return object;
}

Json locationObject(const char* description, Json types)
{
    return timelineObject(description, "position", positionText(), "Timeline location type", std::move(types));
}

Json durationObject()
{
    // Durations offer only minutesSeconds and barsBeats. readLocation, which reads them, would
    // still accept "samples" if the model sent it.
    return timelineObject("Timeline interval object with duration and type", "duration", durationText(),
                          "Timeline duration type", {"minutesSeconds", "barsBeats"});
}

AgentTool tool(const char* name, const char* description, std::vector<std::pair<std::string, Json>> properties,
               std::vector<std::string> required)
{
    // The rationale property is appended after the tool's own properties and is not added to the
    // required list passed in.
    properties.emplace_back(rationaleName, rationaleProperty());
    return AgentTool{name, description, "function", toolParameters(std::move(properties), std::move(required))};
}

Json enableFlag(const char* text)
{
    return Json{{"type", "boolean"}, {"description", text}};
}

Json loopStart()
{
    // Used for setLoop's startLocation and createMarker's startLocation; loopEnd below serves both
    // tools' endLocation.
    return locationObject("Timeline start location object with position and type", {"minutesSeconds", "barsBeats"});
}

Json loopEnd()
{
    return locationObject("Timeline end location object with position and type", {"minutesSeconds", "barsBeats"});
}

} // namespace

// The order of this list is the order in which the tools are offered, with the fallback tool
// placed among them. Only goToLocation's enum allows samples, and createMarker requires only its
// name.
std::vector<AgentTool> NavigationAgentModule::_createNavigationTools()
{
    const char* locationText = "Timeline location object with position and type";
    return {
        tool("setTimelineStartLocation", "Set the timeline start location for playback/recording",
             {{"location", locationObject(locationText, {"minutesSeconds", "barsBeats"})}}, {"location"}),
        tool("setTimelineEndLocation", "Set the timeline end location for playback/recording",
             {{"location", locationObject(locationText, {"minutesSeconds", "barsBeats"})}}, {"location"}),
        tool("goToLocation",
             "Navigate to a specific timeline location by setting both start and end timeline locations to that "
             "position",
             {{"location", locationObject(locationText, {"minutesSeconds", "barsBeats", "samples"})}}, {"location"}),
        tool("enablePreRoll", "Enable or disable pre-roll for playback/recording",
             {{"enable", enableFlag("Whether to enable (true) or disable (false) pre-roll")}}, {"enable"}),
        tool("enablePostRoll", "Enable or disable post-roll for playback/recording",
             {{"enable", enableFlag("Whether to enable (true) or disable (false) post-roll")}}, {"enable"}),
        tool("setPreRollDuration", "Set the pre-roll duration for playback/recording", {{"duration", durationObject()}},
             {"duration"}),
        tool("setPostRollDuration", "Set the post-roll duration for playback/recording",
             {{"duration", durationObject()}}, {"duration"}),
        tool("setLoop", "Set loop selection by defining start and end locations",
             {{"startLocation", loopStart()}, {"endLocation", loopEnd()}}, {"startLocation", "endLocation"}),
        tool("navigateToSessionStart", "Navigate to the start of the session", {}, {}),
        tool("navigateToNextRegion", "Navigate to the next region in the session", {}, {}),
        handleFallbackTool(),
        tool("selectSongStartToEnd", "Select the song from start to end", {}, {}),
        tool("createMarker", "Create a marker in the timeline with specified name and location range",
             {{"name", stringProperty("The name of the marker to create")},
              {"startLocation", loopStart()},
              {"endLocation", loopEnd()}},
             {"name"}),
    };
}

namespace {

const char* navigationInstructions()
{
    return "You are a ProTools navigation agent.\nAlways return function-call results.\nEnglish only.\n\nActions:\n"
           "setTimelineStartLocation, setTimelineEndLocation, goToLocation, enablePreRoll, enablePostRoll, "
           "setPreRollDuration, setPostRollDuration, setLoop, navigateToSessionStart, navigateToNextRegion, "
           "selectSongStartToEnd, createMarker.\n\nRules:\n\nBefore any action: be aware of the "
           "timeLineSelectionTicks.\n";
}

// ---- reading locations ----

// {"position"|"duration": text, "type": text}; the type exactly one of the three kinds that have
// locations.
TimelineLocation readLocation(const Json& arguments, const char* key, const char* innerKey = "position")
{
    // The value under key must be a JSON object with string fields innerKey and "type". The type
    // must match one of the three names exactly, so "BarsBeats" is rejected.
    // TimelineLocation::parse then reads the text by that type.
    const Json object = json::require<Json>(arguments, key);
    if (!object.is_object())
        json::throwNotObject(key, object);
    const auto text = json::require<std::string>(object, innerKey);
    const auto typeName = json::require<std::string>(object, "type");
    // Assigned in every branch that does not throw, so it is never read unset.
    TimelineLocationType type;
    if (typeName == "minutesSeconds")
        type = TimelineLocationType::minutesSeconds;
    else if (typeName == "barsBeats")
        type = TimelineLocationType::barsBeats;
    else if (typeName == "samples")
        type = TimelineLocationType::samples;
    else
        throw ArgumentError("Unsupported timeline location type: " + typeName);
    return TimelineLocation::parse(text, type);
}

// The loop reads the type by any of the eight names, in any case; the kinds without locations
// fail in the parse.
TimelineLocation readLoopLocation(const Json& arguments, const char* key)
{
    // Unlike readLocation, the inner key here is always "position".
    const Json object = json::require<Json>(arguments, key);
    if (!object.is_object())
        json::throwNotObject(key, object);
    const auto text = json::require<std::string>(object, "position");
    const auto type = timelineLocationTypeFromString(json::require<std::string>(object, "type"));
    return TimelineLocation::parse(text, type);
}

Json navigation(const char* action)
{
    // Every navigation map starts with these two keys. Callers add only the fields for that
    // action, such as "location" or "enable".
    return Json{{"operationType", "navigation"}, {"action", action}};
}

QCoro::Task<ToolResult> runNavigation(const char* toolName, Json data, Facade facade)
{
    // Nothing here catches exceptions: a factory error while reading the map leaves the task and
    // reaches the executor.
    const auto result = co_await LocalCommandTool::createAndExecuteCommand(std::move(data), std::move(facade));
    co_return standardResult(toolName, result);
}

// ---- tool functions ----

QCoro::Task<ToolResult> setTimelineStartLocation(Json arguments, Memory, Facade facade)
{
    LogService::i("LocalCommandTool: setTimelineStartLocation");
    auto data = navigation("setStartLocation");
    // The command receives the parsed location's toJson(), not the object the model sent.
    data["location"] = readLocation(arguments, "location").toJson();
    // This function is not itself a coroutine. A bad location makes readLocation throw from the
    // call itself, before any task exists.
    return runNavigation("setTimelineStartLocation", std::move(data), std::move(facade));
}

QCoro::Task<ToolResult> setTimelineEndLocation(Json arguments, Memory, Facade facade)
{
    LogService::i("LocalCommandTool: setTimelineEndLocation");
    auto data = navigation("setEndLocation");
    data["location"] = readLocation(arguments, "location").toJson();
    return runNavigation("setTimelineEndLocation", std::move(data), std::move(facade));
}

QCoro::Task<ToolResult> goToLocationSteps(const Json& arguments, Facade facade)
{
    // The start and end are both set to the same location, so the selection collapses to one
    // point. The steps stop at the first failure, and a failed end step leaves the start already
    // moved.
    const auto location = readLocation(arguments, "location");
    // Every result, failed or not, echoes the parsed location under "location".
    const Json where{{"location", location.toJson()}};
    SetTimelineStartLocationCommand start(facade, location);
    const auto started = co_await start.execute();
    if (!started.isSuccess())
        co_return toolResult("goToLocation", false, "Failed to set start location: " + started.error().value_or(""),
                             where);
    SetTimelineEndLocationCommand end(facade, location);
    const auto ended = co_await end.execute();
    if (!ended.isSuccess())
        co_return toolResult("goToLocation", false, "Failed to set end location: " + ended.error().value_or(""),
                             where);
    // at() and get<std::string>() cannot fail here, because readLocation already required position
    // and type as strings. The success message quotes the model's own text.
    const Json& object = arguments.at("location");
    co_return toolResult("goToLocation", true,
                         "Successfully navigated to location " + object.at("position").get<std::string>() + " ("
                             + object.at("type").get<std::string>() + ")",
                         where);
}

QCoro::Task<ToolResult> goToLocation(Json arguments, Memory, Facade facade)
{
    LogService::i("LocalCommandTool: goToLocation");
    LogService::i("LocalCommandTool: goToLocation - " + json::dumpSafe(arguments));
    try {
        // The co_await sits inside the try, so errors from readLocation and from both commands are
        // caught. Only std::exception types are turned into a failed result.
        co_return co_await goToLocationSteps(arguments, std::move(facade));
    } catch (const std::exception& error) {
        co_return toolResult("goToLocation", false, std::string("Error navigating to location: ") + error.what(),
                             Json{{"error", error.what()}});
    }
}

// Both roll tools pass the same text as tool name and action. "enable" must be a boolean;
// otherwise json::require throws from this plain call.
QCoro::Task<ToolResult> enableRoll(const char* toolName, const char* action, Json arguments, Facade facade)
{
    LogService::i(std::string("LocalCommandTool: ") + toolName);
    auto data = navigation(action);
    data["enable"] = json::require<bool>(arguments, "enable");
    return runNavigation(toolName, std::move(data), std::move(facade));
}

QCoro::Task<ToolResult> enablePreRoll(Json arguments, Memory, Facade facade)
{
    return enableRoll("enablePreRoll", "enablePreRoll", std::move(arguments), std::move(facade));
}

QCoro::Task<ToolResult> enablePostRoll(Json arguments, Memory, Facade facade)
{
    return enableRoll("enablePostRoll", "enablePostRoll", std::move(arguments), std::move(facade));
}

QCoro::Task<ToolResult> rollDuration(const char* toolName, Json arguments, Facade facade)
{
    LogService::i(std::string("LocalCommandTool: ") + toolName);
    // The action is the tool name itself, for example "setPreRollDuration". The duration is read
    // under "duration" with readLocation's three-type check.
    auto data = navigation(toolName);
    data["duration"] = readLocation(arguments, "duration", "duration").toJson();
    return runNavigation(toolName, std::move(data), std::move(facade));
}

QCoro::Task<ToolResult> setPreRollDuration(Json arguments, Memory, Facade facade)
{
    return rollDuration("setPreRollDuration", std::move(arguments), std::move(facade));
}

QCoro::Task<ToolResult> setPostRollDuration(Json arguments, Memory, Facade facade)
{
    return rollDuration("setPostRollDuration", std::move(arguments), std::move(facade));
}

// Same precedence as standardResult: the user-facing error, else the error, else an empty string.
std::string failureText(const CommandResult<Json>& result)
{
    if (result.userError())
        return *result.userError();
    return result.error().value_or("");
}

// Three steps, each only after the one before succeeded; a failed step is named.
QCoro::Task<ToolResult> setLoop(Json arguments, Memory, Facade facade)
{
    LogService::i("LocalCommandTool: setLoop");
    // Outside the tool's own handling: a bad location is the executor's "Error: ".
    const auto start = readLoopLocation(arguments, "startLocation");
    // Both locations are read before any step runs, so a bad end location changes nothing in the
    // session.
    const auto end = readLoopLocation(arguments, "endLocation");
    try {
        auto loopData = navigation("enableLoopPlayback");
        loopData["enable"] = true;
        auto startData = navigation("setStartLocation");
        startData["location"] = start.toJson();
        auto endData = navigation("setEndLocation");
        endData["location"] = end.toJson();
        // Loop playback is enabled first, then the start is set, then the end.
        const std::pair<const char*, Json> steps[] = {
            {"enable loop playback", std::move(loopData)},
            {"set loop start", std::move(startData)},
            {"set loop end", std::move(endData)},
        };
        // Indexed by step. The success payload below maps them back by name: values[1] is the
        // start and values[2] is the end.
        Json values[3];
        for (std::size_t i = 0; i < 3; ++i) {
            // steps is const, so each map is copied into the call. facade is copied rather than
            // moved because the later steps still need it.
            const auto result = co_await LocalCommandTool::createAndExecuteCommand(steps[i].second, facade);
            // Returns at the first failing step and names it in failedStep. Steps that already
            // succeeded stay applied.
            if (!result.isSuccess())
                co_return toolResult("setLoop", false,
                                     std::string("Failed to ") + steps[i].first + ": " + failureText(result),
                                     Json{{"failedStep", steps[i].first}});
            const Json data = result.dataToJson();
            // A result without "value" is recorded as null.
            const Json* value = json::find(data, "value");
            values[i] = value ? *value : Json();
        }
        co_return toolResult("setLoop", true, "Loop selection set and playback loop enabled successfully",
                             Json{{"startResult", values[1]},
                                  {"endResult", values[2]},
                                  {"loopResult", values[0]},
                                  {"startLocation", start.toString()},
                                  {"endLocation", end.toString()}});
    } catch (const std::exception& error) {
        // Only std::exception types are caught. The result carries the default empty data object.
        LogService::e("Error during setting loop", error.what());
        co_return toolResult("setLoop", false, error.what());
    }
}

QCoro::Task<ToolResult> navigateTo(const char* toolName, const char* action, const char* successText, Facade facade)
{
    LogService::i(std::string("LocalCommandTool: ") + toolName);
    try {
        const auto result = co_await LocalCommandTool::createAndExecuteCommand(navigation(action), std::move(facade));
        // A failed command keeps its own wording through standardResult.
        if (!result.isSuccess())
            co_return standardResult(toolName, result);
        const Json data = result.dataToJson();
        const Json* value = json::find(data, "value");
        // The command's "value", or null, goes under "result"; the caller's successText becomes
        // the message.
        co_return toolResult(toolName, true, successText, Json{{"result", value ? *value : Json()}});
    } catch (const std::exception& error) {
        co_return toolResult(toolName, false, error.what());
    }
}

QCoro::Task<ToolResult> navigateToSessionStart(Json, Memory, Facade facade)
{
    return navigateTo("navigateToSessionStart", "navigateToSessionStart", "Navigated to session start",
                      std::move(facade));
}

QCoro::Task<ToolResult> navigateToNextRegion(Json, Memory, Facade facade)
{
    return navigateTo("navigateToNextRegion", "navigateToNextRegion", "Navigated to next region", std::move(facade));
}

QCoro::Task<ToolResult> selectSongStartToEnd(Json, Memory, Facade facade)
{
    LogService::i("LocalCommandTool: selectSongStartToEnd");
    try {
        SelectSongStartToEndCommand command(facade);
        // The failure message uses userError(), unlike the other tools that use error(). The
        // "result" data is built whether the command succeeded or not.
        const auto result = co_await command.executeAsJson();
        const Json data = result.dataToJson();
        const Json* value = json::find(data, "value");
        co_return toolResult("selectSongStartToEnd", result.isSuccess(),
                             result.isSuccess() ? "Song selected from start to end successfully"
                                                : "Failed to select song: " + result.userError().value_or(""),
                             Json{{"result", value ? *value : Json()}});
    } catch (const std::exception& error) {
        co_return toolResult("selectSongStartToEnd", false, std::string("Failed to select song: ") + error.what(),
                             Json{{"error", error.what()}});
    }
}

QCoro::Task<ToolResult> createMarkerSteps(const Json& arguments, Facade facade)
{
    // name is required. Without startLocation the marker starts at the current timeline
    // selection's start, read as bars-beats, and an endLocation is then not read at all.
    auto name = json::require<std::string>(arguments, "name");
    TimelineLocation start;
    std::optional<TimelineLocation> end;
    if (!presentArgument(arguments, "startLocation")) {
        LogService::i("No startLocation provided, getting current timeline selection");
        GetTimelineSelectionCommand selection(facade, TimelineLocationType::barsBeats);
        const auto current = co_await selection.execute();
        // A failed query, or a successful one without a selection, ends the tool. The query's
        // error text goes into both the message and the data.
        if (!current.isSuccess() || !current.result()) {
            const auto text = current.error().value_or("");
            co_return toolResult("createMarker", false, "Failed to get timeline selection: " + text,
                                 Json{{"error", text}});
        }
        start = current.result()->start();
        LogService::i("Using timeline selection start: " + start.toString());
    } else {
        start = readLocation(arguments, "startLocation");
        if (presentArgument(arguments, "endLocation"))
            end = readLocation(arguments, "endLocation");
    }
    CreateMarkerCommand command(facade, name, start, end);
    const auto result = co_await command.execute();
    co_return toolResult("createMarker", result.isSuccess(),
                         result.isSuccess() ? "Marker created successfully"
                                            : "Failed to create marker: " + result.error().value_or(""),
                         Json{{"name", name},
                              {"startLocation", start.toJson()},
                              {"endLocation", end ? end->toJson() : Json()}});
}

QCoro::Task<ToolResult> createMarker(Json arguments, Memory, Facade facade)
{
    LogService::i("LocalCommandTool: createMarker");
    LogService::i("LocalCommandTool: createMarker - " + json::dumpSafe(arguments));
    try {
        // The catch covers json::require, readLocation and both commands, because all of them run
        // inside the awaited task.
        co_return co_await createMarkerSteps(arguments, std::move(facade));
    } catch (const std::exception& error) {
        co_return toolResult("createMarker", false, std::string("Failed to create marker: ") + error.what(),
                             Json{{"error", error.what()}});
    }
}

} // namespace

std::map<std::string, agents::ToolExecutor> NavigationAgentModule::_createToolLogic(Facade facade)
{
    // Each name here must equal the tool name in _createNavigationTools for the model's call to
    // find its executor. The fallback tool has no entry in this map.
    const std::vector<LocalToolFunction> functions{
        {"setTimelineStartLocation", setTimelineStartLocation},
        {"setTimelineEndLocation", setTimelineEndLocation},
        {"goToLocation", goToLocation},
        {"enablePreRoll", enablePreRoll},
        {"enablePostRoll", enablePostRoll},
        {"setPreRollDuration", setPreRollDuration},
        {"setPostRollDuration", setPostRollDuration},
        {"setLoop", setLoop},
        {"navigateToSessionStart", navigateToSessionStart},
        {"navigateToNextRegion", navigateToNextRegion},
        {"selectSongStartToEnd", selectSongStartToEnd},
        {"createMarker", createMarker},
    };
    std::map<std::string, agents::ToolExecutor> executors;
    // Every function is wrapped with the same facade.
    for (const auto& function : functions)
        executors.emplace(function.name, wrapLocalToolCall(function, facade));
    return executors;
}

DomainToolset navigationAgentToolset()
{
    DomainToolset toolset;
    toolset.builtInInstructions = navigationInstructions();
    toolset.tools = NavigationAgentModule::_createNavigationTools();
    // The executors are not built here; makeExecutors takes the static _createToolLogic, which
    // builds them from whatever facade it is later handed.
    toolset.makeExecutors = &NavigationAgentModule::_createToolLogic;
    return toolset;
}

} // namespace tandrel::tools
