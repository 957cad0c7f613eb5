// The routing agent: send levels, removing sends, track inputs and outputs.

#include "tools/routing/RoutingToolset.h"

#include "tools/common/ToolsetSupport.h"
#include "tools/configs/DomainToolsets.h"
#include "tools/configs/ToolSchema.h"
#include "tools/local/ToolFunctionShape.h"

#include "core/errors/AppError.h"
#include "core/json/JsonCodec.h"
#include "core/log/LogService.h"

#include <charconv>
#include <utility>

namespace tandrel::tools {

namespace {

using agents::SessionMemory;
using agents::ToolResult;
using Facade = std::shared_ptr<DAWFacade>;
using Memory = std::optional<SessionMemory>;

// The level as a real number: integers and numeric texts convert, anything else is refused.
double levelOf(const Json& arguments)
{
    // A missing "level", or arguments that are not an object, falls through to the last throw,
    // "level must be a number".
    const Json* level = arguments.is_object() ? json::find(arguments, "level") : nullptr;
    if (level && level->is_number())
        return level->get<double>();
    if (level && level->is_string()) {
        const auto& text = level->get_ref<const std::string&>();
        double value = 0;
        // std::from_chars must consume the whole text. Example: "-6.5" gives -6.5, but "-6dB"
        // stops at 'd', so the end check fails and "Invalid level: -6dB" is thrown. A leading '+'
        // or blank is also refused, because from_chars does not accept either.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error == std::errc{} && end == text.data() + text.size() && !text.empty())
            return value;
        throw ArgumentError("Invalid level: " + text);
    }
    throw ArgumentError("level must be a number");
}

// levelOf runs before any command is built, so a bad level ends this coroutine with its
// ArgumentError and nothing reaches the DAW layer.
QCoro::Task<ToolResult> setSendLevel(Json arguments, Memory, Facade facade)
{
    LogService::i("LocalCommandTool: setSendLevel");
    auto operation = operationOf("bus", "set");
    operation["updateType"] = Json::object();
    // The level is stored as a real number, so a texted level such as "-3" reaches the command as
    // -3.0 inside updateType, separate from the raw "level" the merge carries.
    operation["updateType"]["level"] = levelOf(arguments);
    // The merge happens after updateType is set, combining the model's arguments into the bus/set
    // operation before it is executed.
    operation = mergeArguments(std::move(operation), arguments);
    const auto result = co_await LocalCommandTool::createAndExecuteCommand(std::move(operation), std::move(facade));
    co_return standardResult("setSendLevel", result);
}

// Unlike setSendLevel, the arguments are passed through runStandardTool without any checks or
// conversion.
QCoro::Task<ToolResult> removeSend(Json arguments, Memory, Facade facade)
{
    return runStandardTool("removeSend", operationOf("bus", "remove"), std::move(arguments), std::move(facade));
}

// The track-update map of an input or output route; the arguments are not merged.
Json routeOperation(const Json& arguments, const std::string& updateAction, const std::string& nameKey)
{
    // Example: {"trackName":"Vox","inputName":"In 1-2"} with "input" and "inputName" gives name
    // "Vox" and updateType {"trackUpdateAction":"input","name":"In 1-2"}. Because setInputForTrack
    // and setOutputForTrack are plain functions, anything thrown here reaches their caller at call
    // time, not when the task is awaited.
    auto operation = operationOf("track", "update");
    operation["name"] = json::require<std::string>(arguments, "trackName");
    Json update = Json::object();
    update["trackUpdateAction"] = updateAction;
    update["name"] = json::require<std::string>(arguments, nameKey);
    operation["updateType"] = std::move(update);
    return operation;
}

// The name is taken by value because this is a coroutine: a reference parameter could dangle once
// the caller's temporary string is gone and the frame resumes.
QCoro::Task<ToolResult> routeTool(std::string name, Json operation, Facade facade)
{
    LogService::i("LocalCommandTool: " + name);
    const auto result = co_await LocalCommandTool::createAndExecuteCommand(std::move(operation), std::move(facade));
    co_return standardResult(name, result);
}

QCoro::Task<ToolResult> setInputForTrack(Json arguments, Memory, Facade facade)
{
    return routeTool("setInputForTrack", routeOperation(arguments, "input", "inputName"), std::move(facade));
}

QCoro::Task<ToolResult> setOutputForTrack(Json arguments, Memory, Facade facade)
{
    return routeTool("setOutputForTrack", routeOperation(arguments, "output", "outputName"), std::move(facade));
}

// The schema for this tool names the track "name", not "trackName", and the arguments are passed
// on unchanged.
QCoro::Task<ToolResult> getInputForTrack(Json arguments, Memory, Facade facade)
{
    return runStandardTool("getInputForTrack", operationOf("track", "getInput"), std::move(arguments),
                           std::move(facade));
}

// The DAW layer has no operation that creates sends or builds folders from existing tracks.
// The only map these arguments would fit is the track-preset road, which would load a preset
// nobody asked for, so these tools answer at once in the routing shape without a request.
QCoro::Task<ToolResult> unsupported(std::string name)
{
    LogService::i("LocalCommandTool: " + name);
    // The failure is wrapped by standardResult, the same wrapper the real tools use, so the model
    // gets the usual result shape, with the message "<tool> is not supported".
    co_return standardResult(name, CommandResult<Json>::failure(name + " is not supported"));
}

// All arguments are ignored; the same holds for the two folder tools below.
QCoro::Task<ToolResult> setSends(Json, Memory, Facade)
{
    return unsupported("setSends");
}

QCoro::Task<ToolResult> addTracksToFolder(Json, Memory, Facade)
{
    return unsupported("addTracksToFolder");
}

QCoro::Task<ToolResult> createRoutingFolderFromTracks(Json, Memory, Facade)
{
    return unsupported("createRoutingFolderFromTracks");
}

// Example: stringListProperty("Tracks") gives
// {"type":"array","items":{"type":"string"},"description":"Tracks"}.
Json stringListProperty(const std::string& description)
{
    Json property = Json::object();
    property["type"] = "array";
    property["items"] = Json::object();
    property["items"]["type"] = "string";
    property["description"] = description;
    return property;
}

std::vector<agents::AgentTool> routingTools()
{
    const auto text = [](const std::string& description) { return stringProperty(description); };
    // Send positions and bus numbers are declared as JSON "integer", while the level uses "number"
    // so that fractions are allowed.
    const auto integer = [](const std::string& description) { return typedProperty("integer", description); };
    // The eight tools follow the same names and order as routingToolFunctions, then the fallback
    // tool. The three unsupported tools declare no required keys. The send tools disagree on key
    // names: "trackType"/"busNumber" in setSends, and "type"/"numberBus" in setSendLevel and
    // removeSend.
    return {
        functionTool("setSends", "Set bus routing for track sends",
                     {{"trackName", text("The name of the track to set sends for")},
                      {"trackType", trackTypeProperty()},
                      {"position", integer("The send position/slot number")},
                      {"busNumber", integer("The bus number to route to")},
                      {rationaleName, rationaleProperty()}},
                     {}),
        functionTool("setSendLevel", "Set the level of a track send",
                     {{"trackName", text("The name of the track to set send level for")},
                      {"type", trackTypeProperty()},
                      {"position", integer("The send position/slot number")},
                      {"numberBus", integer("The bus number")},
                      {"level", typedProperty("number", "The level value to set")},
                      {rationaleName, rationaleProperty()}},
                     {"trackName", "type", "position", "numberBus", "level"}),
        functionTool("removeSend", "Remove a send from a track",
                     {{"trackName", text("The name of the track to remove send from")},
                      {"type", trackTypeProperty()},
                      {"position", integer("The send position/slot number")},
                      {"numberBus", integer("The bus number to remove")},
                      {rationaleName, rationaleProperty()}},
                     {"trackName", "type", "position", "numberBus"}),
        functionTool("setInputForTrack", "Set the input routing for a track",
                     {{"trackName", text("The name of the track to set input for")},
                      {"inputName", text("The name of the input to route to the track")},
                      {rationaleName, rationaleProperty()}},
                     {"trackName", "inputName"}),
        functionTool("setOutputForTrack", "Set the output routing for a track",
                     {{"trackName", text("The name of the track to set output for")},
                      {"outputName", text("The name of the output to route the track to")},
                      {rationaleName, rationaleProperty()}},
                     {"trackName", "outputName"}),
        functionTool("getInputForTrack", "Get the current input routing for a track",
                     {{"name", text("The name of the track to get input information for")},
                      {rationaleName, rationaleProperty()}},
                     {"name"}),
        functionTool("addTracksToFolder", "Add existing tracks to a folder",
                     {{"trackNames", stringListProperty("List of track names to add to the folder")},
                      {"folderName", text("The name of the folder to add tracks to")},
                      {rationaleName, rationaleProperty()}},
                     {}),
        functionTool(
            "createRoutingFolderFromTracks", "Create a new routing folder from existing tracks",
            {{"trackNames", stringListProperty("List of track names to include in the routing folder")},
             {"folderName", text("The name of the routing folder to create")},
             {"format", describedEnumProperty("The audio format for the routing folder", {"unknown", "mono", "stereo"})},
             {"timebase", describedEnumProperty("The timebase for the routing folder",
                                                {"unknown", "samples", "ticks", "none"})},
             {rationaleName, rationaleProperty()}},
            {}),
        handleFallbackTool(),
    };
}

std::string routingInstructions()
{
    // The tool lines are built from routingToolFunctions, so the instructions always list exactly
    // the registered names, as "- setSends", "- setSendLevel" and so on.
    std::vector<std::string> lines{"You are a ProTools routing management agent.", "You know how to:"};
    for (const auto& function : routingToolFunctions())
        lines.push_back("- " + function.name);
    // The empty string adds a blank line between the tool list and the closing sentence before
    // instructionLines formats them.
    lines.insert(lines.end(), {"", "You will always answer with function call results."});
    return instructionLines(lines);
}

} // namespace

const std::vector<LocalToolFunction>& routingToolFunctions()
{
    // This is built once on the first call, like the plug-in list; its entries include the three
    // tools that only answer "not supported".
    static const std::vector<LocalToolFunction> functions{
        {"setSends", setSends},
        {"setSendLevel", setSendLevel},
        {"removeSend", removeSend},
        {"setInputForTrack", setInputForTrack},
        {"setOutputForTrack", setOutputForTrack},
        {"getInputForTrack", getInputForTrack},
        {"addTracksToFolder", addTracksToFolder},
        {"createRoutingFolderFromTracks", createRoutingFolderFromTracks},
    };
    return functions;
}

DomainToolset routingAgentToolset()
{
    // The factory lambda wraps every routing function around whichever facade it is given, each
    // time it is called.
    return DomainToolset{routingInstructions(), routingTools(),
                         [](std::shared_ptr<DAWFacade> facade) { return wrapAll(routingToolFunctions(), facade); }};
}

} // namespace tandrel::tools
