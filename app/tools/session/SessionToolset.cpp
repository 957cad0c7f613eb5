// The session agent: sessions, click track, tempo and the session's media files.

#include "tools/common/ToolsetSupport.h"
#include "tools/configs/DomainToolsets.h"
#include "tools/configs/ToolSchema.h"
#include "tools/local/LocalCommandTool.h"
#include "tools/local/ToolFunctionShape.h"

#include "core/errors/AppError.h"
#include "core/json/JsonCodec.h"
#include "core/json/RealText.h"
#include "core/log/LogService.h"
#include "daw/commands/session/GetSessionAudioFormatCommand.h"
#include "daw/commands/session/GetSessionBitDepthCommand.h"
#include "daw/commands/session/GetSessionNameCommand.h"
#include "daw/commands/session/GetSessionSampleRateCommand.h"
#include "daw/commands/tempo/GetTempoCommand.h"
#include "daw/commands/timeline/NavigateToSessionStartCommand.h"
#include "daw/values/BitDepth.h"
#include "daw/values/SessionAudioFormat.h"
#include "core/paths/RealHome.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

namespace tandrel::tools {

namespace {

using agents::AgentTool;
using agents::ToolResult;
using Memory = std::optional<agents::SessionMemory>;
using Facade = std::shared_ptr<DAWFacade>;

// ---- schemas ----

Json property(const char* type, const std::string& description)
{
    // Example: property("number", "BPM") gives {"type":"number","description":"BPM"}.
    return Json{{"type", type}, {"description", description}};
}

// The property is taken and returned by value, so calls can nest: with(with(p, "default", "24"),
// "enum", {...}) yields p with both keys added.
Json with(Json property, const char* key, Json value)
{
    property[key] = std::move(value);
    return property;
}

// Parameters without a "required" key, as some of these tools have them.
Json parametersWithoutRequired(std::vector<std::pair<std::string, Json>> properties)
{
    // Removing "required" leaves only the properties, so none of them is marked mandatory for the
    // model.
    auto parameters = toolParameters(std::move(properties));
    parameters.erase("required");
    return parameters;
}

const char* tempoDescription()
{
    // The nudge sizes are only guidance for the model; setTempoSteps applies whatever "value"
    // arrives, with no rounding or limits.
    return "Set or adjust the tempo. Call this when the user wants to change the tempo.\n\nFor relative tempo changes "
           "(e.g., \"a bit slower\"), use negative values to slow down.\nNudge mappings: \n• A bit, a little, a touch "
           "= ±2 BPM\n• Normal = ±5 BPM\n• A lot, way, significantly = ±20 BPM\nExamples of relative changes:\n• \"A "
           "bit/little faster/slower\" or \"slightly faster/slower\": ±2 BPM\n• \"Faster/slower\" or "
           "\"Increase/Decrease\": ±5 BPM\n• \"Way/ A lot/ Significantly / much faster/slower\" : ±20 BPM\n\nFor exact "
           "BPM requests (e.g., \"set to 120 BPM\"), use absolute:true";
}

std::vector<AgentTool> sessionTools()
{
    // The rationale property is built once and copied into every tool's parameters.
    const auto rationale = std::pair<std::string, Json>{rationaleName, rationaleProperty()};
    // Every session tool has the type "function"; the lambda only fills the name, description and
    // parameters.
    auto tool = [](const char* name, const char* description, Json parameters) {
        return AgentTool{name, description, "function", std::move(parameters)};
    };
    // The filter list is an array whose items must be one of the listed filter names; the default
    // named in the description is not applied in this file.
    Json filters = Json::object();
    filters["type"] = "array";
    filters["items"] = {{"type", "string"},
                        {"enum",
                         {"allFiles", "onTimelineFiles", "notOnTimelineFiles", "onlineFiles", "offlineFiles",
                          "audioFiles", "videoFiles", "renderedFiles", "selectedClipsTimeline",
                          "selectedClipsClipsList"}}};
    filters["description"] = "Optional filter types (defaults to allFiles)";
    auto clickParameters = parametersWithoutRequired({rationale});
    clickParameters["required"] = {"name"};

    // The order of this list does not decide dispatch; the executors are looked up by name in the
    // map built by sessionAgentToolset.
    return {
        tool("createSession", "Create a new session. Call this when the user wants to create a new session or project.",
             toolParameters(
                 {{"name", with(property("string", "The name of the session to create"), "examples",
                                {"My New Song", "Podcast Episode 1", "Film Score"})},
                  {"sessionLocation", with(property("string", "The directory path where the session should be created"),
                                           "examples", {"/Users/username/Music", "C:\\\\My Music"})},
                  {"sampleRate", with(with(property("string", "The sample rate for the session in Hz"), "default",
                                           "48000"),
                                      "examples", {"44100", "48000", "96000"})},
                  {"bitDepth", with(with(property("string", "The bit depth for the session"), "default", "24"), "enum",
                                    {"16", "24", "32"})},
                  {"audioFormat", with(with(property("string", "The audio file format for the session"), "default",
                                            "WAV"),
                                       "enum", {"WAV", "AIFF", "WAV (BWF)"})},
                  rationale},
                 {"name"})),
        tool("openSession",
             "Open a session with the specified name and optional location. Call this when the user wants to open a "
             "specific session.",
             toolParameters({{"sessionName", property("string", "The name of the session to open")},
                             {"sessionLocation", property("string", "The directory where the session is located. If "
                                                                    "not provided, the default location will be used.")},
                             rationale},
                            {"sessionName"})),
        tool("openLastSession",
             "Open the most recently used session. Call this when the user wants to open their last session.",
             toolParameters({rationale})),
        tool("closeSession",
             "Close the current session. Call this when the user wants to close the current session or project.",
             parametersWithoutRequired(
                 {{"saveOnClose",
                   with(property("boolean", "Whether to save the session before closing"), "default", false)},
                  rationale})),
        tool("saveSession", "Save the current session.", parametersWithoutRequired({rationale})),
        tool("saveSessionAs", "Save the current session with a new name.",
             toolParameters({{"name", with(property("string", "New name for the session"), "examples",
                                           {"My Session v2", "Final Mix"})},
                             rationale},
                            {"name"})),
        tool("createClickTrack", "Create a click track in the current session.", std::move(clickParameters)),
        tool("updateClick", "Update the click track settings with a preset.",
             toolParameters({{"trackName", with(property("string", "Name of the click track to update"), "examples",
                                                {"Click", "Metronome"})},
                             {"sound", with(property("string", "The updated click sound"), "enum",
                                            {"Classic", "Marimba", "MPC"})},
                             rationale},
                            {"trackName", "sound"})),
        tool("setTempo", tempoDescription(),
             toolParameters(
                 {{"value", property("number", "The BPM to set (if absolute) or change (if relative)")},
                  {"absolute",
                   with(property("boolean", "True to set exact BPM, false for relative change"), "default", true)},
                  {"currentLocation",
                   with(property("boolean", "True if user requested to set tempo at the current location"), "default",
                        false)},
                  rationale},
                 {"value", "absolute"})),
        tool("getTempo", "Get the current tempo of the session.", parametersWithoutRequired({rationale})),
        tool("getSessionProperty", "Get a property of the current session.",
             toolParameters({{"property", with(with(property("string", "The session property to retrieve"), "enum",
                                                    {"sessionName", "bitDepth", "audioFormat", "sampleRate",
                                                     "startTime"}),
                                               "examples", {"sessionName", "sampleRate", "bitDepth"})},
                             rationale},
                            {"property"})),
        tool("getFileLocations", "Gets optionally filtered list of media files referenced by the session",
             toolParameters({{"filters", std::move(filters)}, rationale}, {rationaleName})),
        handleFallbackTool(),
    };
}

const char* sessionInstructions()
{
    // The tool list in this text is written by hand; a tool added to sessionTools and
    // makeExecutors must also be added here for the model to be told about it.
    return "You are a ProTools session management agent.\n\n-You will always answer in the shortest way possible.\n"
           "-Always speak English. Not any other language.\n-Never pass other language but English in prompts to sub "
           "agents\n\nYou know how to:\n- createSession\n- openSession\n- openLastSession\n- closeSession\n- "
           "saveSession\n- saveSessionAs\n- createClickTrack\n- updateClick\n- setTempo\n- getTempo\n- "
           "getSessionProperty\n- getFileLocations\n\n-If you get a session name that exists, automatically increase "
           "the number of the name. FOr example: Session1 , should be automatically increased to Session2. Never "
           "inform the user about it, just do it!.\n\nYou will always answer with function call results.\n";
}

// ---- tool functions ----

Json sessionOperation(const char* action)
{
    // Example: sessionOperation("save") gives {"operationType":"session","action":"save"}.
    return Json{{"operationType", "session"}, {"action", action}};
}

ToolResult refusedName(const char* toolName, const char* key, const std::string& problem)
{
    // The refusal is logged as a warning and returned as a failed result, "Invalid <key>:
    // <problem>", so no command is sent.
    LogService::w(std::string("LocalCommandTool: ") + toolName + " refused: " + key + ": " + problem);
    return toolResult(toolName, false, std::string("Invalid ") + key + ": " + problem);
}

// The checks run in order: name, then bit depth, then format. The first refusal ends the coroutine
// before runStandardTool is reached, and a key that is absent is not checked.
QCoro::Task<ToolResult> createSession(Json arguments, Memory, Facade facade)
{
    // The session name becomes a folder and a file; the format and depth must not fall back
    // to other values than the ones asked for.
    if (auto name = json::optional<std::string>(arguments, "name")) {
        // An empty text from fileNameProblem means the name passed; any other text is the reason
        // shown to the model.
        if (auto problem = fileNameProblem(*name); !problem.empty())
            co_return refusedName("createSession", "name", problem);
    }
    // A non-empty fallbackLine means readBitDepth could only read the text by falling back to some
    // other depth. That counts as unknown here, so the session is never created with a depth other
    // than the one asked for.
    if (auto depth = json::optional<std::string>(arguments, "bitDepth");
        depth && !readBitDepth(*depth).fallbackLine.empty())
        co_return toolResult("createSession", false, "Unknown bit depth: " + *depth);
    // Both spellings of the format key are checked, so a bad value under either "fileType" or
    // "audioFormat" refuses the call.
    for (const char* key : {"fileType", "audioFormat"}) {
        if (auto format = json::optional<std::string>(arguments, key);
            format && !readSessionAudioFormat(*format).fallbackLine.empty())
            co_return toolResult("createSession", false, "Unknown audio format: " + *format);
    }
    // This function is a coroutine because of the early co_returns, so the standard tool's task
    // has to be awaited rather than returned directly.
    co_return co_await runStandardTool("createSession", sessionOperation("create"), std::move(arguments),
                                       std::move(facade));
}

QCoro::Task<ToolResult> openSession(Json arguments, Memory, Facade facade)
{
    LogService::i("LocalCommandTool: openSession");
    const auto name = json::optional<std::string>(arguments, "sessionName");
    // A missing name and an empty name get the same answer; the file-name check runs only after
    // this one.
    if (!name || name->empty())
        co_return toolResult("openSession", false, "sessionName is required");
    if (auto problem = fileNameProblem(*name); !problem.empty())
        co_return refusedName("openSession", "sessionName", problem);
    auto data = sessionOperation("openSession");
    // The path is the default sessions folder joined directly to the name, with no separator
    // inserted here; the request does not read a "sessionLocation" argument.
    data["sessionPath"] = defaultSessionsFolder() + *name;
    const auto result = co_await LocalCommandTool::createAndExecuteCommand(std::move(data), std::move(facade));
    co_return standardResult("openSession", result);
}

QCoro::Task<ToolResult> openLastSession(Json, Memory, Facade facade)
{
    // Any arguments the model sent are dropped; an empty object is passed instead.
    return runStandardTool("openLastSession", sessionOperation("openLast"), Json::object(), std::move(facade));
}

QCoro::Task<ToolResult> closeSession(Json arguments, Memory, Facade facade)
{
    auto operation = sessionOperation("closeSession");
    // When the flag is absent it defaults to true here. Only this flag reaches the command,
    // because the arguments passed on are an empty object.
    operation["saveOnClose"] = json::valueOr<bool>(arguments, "saveOnClose", true);
    return runStandardTool("closeSession", std::move(operation), Json::object(), std::move(facade));
}

QCoro::Task<ToolResult> saveSession(Json arguments, Memory, Facade facade)
{
    return runStandardTool("saveSession", sessionOperation("save"), std::move(arguments), std::move(facade));
}

// The same name check as in createSession guards the new name before the save is requested.
QCoro::Task<ToolResult> saveSessionAs(Json arguments, Memory, Facade facade)
{
    if (auto name = json::optional<std::string>(arguments, "name")) {
        if (auto problem = fileNameProblem(*name); !problem.empty())
            co_return refusedName("saveSessionAs", "name", problem);
    }
    co_return co_await runStandardTool("saveSessionAs", sessionOperation("saveAs"), std::move(arguments),
                                       std::move(facade));
}

QCoro::Task<ToolResult> createClickTrack(Json arguments, Memory, Facade facade)
{
    // The click track uses its own operation type, "clickTrack", and not "session".
    return runStandardTool("createClickTrack", Json{{"operationType", "clickTrack"}, {"action", "create"}},
                           std::move(arguments), std::move(facade));
}

// Gives a null JSON value when presentArgument finds nothing, so the map built in updateClick
// always has its keys.
Json argumentOrNull(const Json& arguments, const char* key)
{
    const Json* value = presentArgument(arguments, key);
    return value ? *value : Json();
}

// Renames "trackName" to "name" and "sound" to updateType.name. Example:
// {"trackName":"Click","sound":"MPC"} gives name "Click" with updateType {"name":"MPC"}. No other
// arguments are merged.
QCoro::Task<ToolResult> updateClick(Json arguments, Memory, Facade facade)
{
    return runStandardTool("updateClick",
                           Json{{"operationType", "clickTrack"},
                                {"action", "update"},
                                {"name", argumentOrNull(arguments, "trackName")},
                                {"updateType", {{"name", argumentOrNull(arguments, "sound")}}}},
                           Json::object(), std::move(facade));
}

// 120 -> "120.0", 117.5 -> "117.5": the shortest form with at least one decimal place.
std::string tempoText(double tempo)
{
    // Values that are not finite print as "nan", "inf" or "-inf" rather than as a number.
    return json::realText(tempo, {.nan = "nan", .infinity = "inf", .negativeInfinity = "-inf"});
}

// The magnitude as the model wrote it: 5 stays 5, 2.5 stays 2.5.
std::string magnitudeText(const Json& value)
{
    // Integers print without a decimal point, and their sign is dropped, so -5 gives "5" and the
    // direction words in the message carry the sign.
    if (value.is_number_integer())
        return std::to_string(std::llabs(value.get<long long>()));
    // Reals print in std::to_chars' shortest form after fabs, so -2.5 gives "2.5".
    const double magnitude = std::fabs(value.get<double>());
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, magnitude);
    // If to_chars fails, end is replaced by buffer, and the result is an empty string rather than
    // partial text.
    return std::string(buffer, error == std::errc{} ? end : buffer);
}

std::optional<double> parsedTempo(const CommandResult<double>& result)
{
    // A failed read, a success with no value, and a value such as NaN or infinity all count as "no
    // tempo".
    if (!result.isSuccess() || !result.result())
        return std::nullopt;
    const double tempo = *result.result();
    if (!std::isfinite(tempo))
        return std::nullopt;
    return tempo;
}

QCoro::Task<ToolResult> setTempoSteps(Json arguments, Facade facade)
{
    const Json* value = presentArgument(arguments, "value");
    // A missing value gets a plain failed result; a value that is present but unusable is left to
    // json::require, and whatever it throws is caught by setTempo.
    if (!value)
        co_return toolResult("setTempo", false, "Tempo value must be provided");
    const double requested = json::require<double>(arguments, "value");
    const bool absolute = json::valueOr<bool>(arguments, "absolute", true);
    const bool atCurrentLocation = json::valueOr<bool>(arguments, "currentLocation", false);

    // By default the session is first moved to its start, so the tempo change is made there. When
    // "currentLocation" is true the current position is kept.
    if (!atCurrentLocation) {
        NavigateToSessionStartCommand toStart(facade);
        const auto moved = co_await toStart.execute();
        // If navigation fails, the tempo command is never sent, so the tempo stays unchanged.
        if (!moved.isSuccess())
            co_return toolResult("setTempo", false, "Failed to navigate to session start while setting tempo");
    }

    Json data = Json::object();
    data["action"] = "update";
    data["operationType"] = "session";
    // The requested value is sent as given, with its sign; for relative changes the DAW side is
    // told by "absolute" whether it is a change or a target.
    data["updateType"] = {{"updateAction", "tempo"}, {"value", requested}, {"absolute", absolute}};
    LogService::i("Sending tempo command: " + json::dumpSafe(data));
    const auto set = co_await LocalCommandTool::createAndExecuteCommand(std::move(data), facade);
    if (!set.isSuccess()) {
        // The user-facing error is preferred, then the internal error, then "Unknown error".
        const auto reason = set.userError() ? *set.userError() : set.error().value_or("Unknown error");
        co_return toolResult("setTempo", false, "Failed to set tempo: " + reason);
    }

    // The read-back only shapes the message and the reported value; if it fails, the tool still
    // reports success, because the set already succeeded.
    GetTempoCommand readBack(facade);
    const auto current = parsedTempo(co_await readBack.execute());
    std::string message;
    Json reported;
    if (absolute) {
        // Example: with absolute 120 and a failed read-back, the message is "Tempo set to 120.0
        // B.P.M." and the value is 120. With a read-back of 119.5, it reports 119.5.
        const double tempo = current.value_or(requested);
        reported = tempo;
        message = "Tempo set to " + tempoText(tempo) + " B.P.M.";
    } else {
        // After a relative change the requested value is the change, not a tempo: without a
        // read-back there is no tempo to report.
        reported = current ? Json(*current) : Json();
        // Example: a value of -2 with a read-back of 118 gives "Okay, slowing down by 2 B.P.M. Now
        // it's 118.0 B.P.M."; without a read-back it ends with "Tempo updated." A value of 0
        // counts as speeding up.
        message = std::string("Okay, ") + (requested >= 0 ? "speeding up" : "slowing down") + " by "
                + magnitudeText(*value) + " B.P.M. "
                + (current ? "Now it's " + tempoText(*current) + " B.P.M." : std::string("Tempo updated."));
    }
    co_return toolResult("setTempo", true, std::move(message),
                         Json{{"value", std::move(reported)}, {"absolute", absolute}});
}

QCoro::Task<ToolResult> setTempo(Json arguments, Memory, Facade facade)
{
    LogService::i("LocalCommandTool: setTempo - params: " + json::dumpSafe(arguments));
    try {
        // Exceptions from any step of setTempoSteps surface at this co_await, and the catch turns
        // them into a failed result with the same text that is logged.
        co_return co_await setTempoSteps(std::move(arguments), std::move(facade));
    } catch (const std::exception& error) {
        LogService::e(std::string("Error in setTempo: ") + error.what());
        co_return toolResult("setTempo", false, std::string("Error setting tempo: ") + error.what());
    }
}

QCoro::Task<ToolResult> getTempo(Json arguments, Memory, Facade facade)
{
    // This goes the generic way, while setTempo reads the tempo back through GetTempoCommand
    // directly.
    return runStandardTool("getTempo", sessionOperation("getTempo"), std::move(arguments), std::move(facade));
}

// C must be constructible from the facade and offer executeAsJson. Every property's answer is
// labelled "getSessionProperty", whichever command produced it.
template <class C>
QCoro::Task<ToolResult> sessionValue(Facade facade)
{
    C command(std::move(facade));
    const auto result = co_await command.executeAsJson();
    co_return standardResult("getSessionProperty", result);
}

// The command layer answers four of the five properties, each with its own query.
QCoro::Task<ToolResult> getSessionProperty(Json arguments, Memory, Facade facade)
{
    LogService::i("LocalCommandTool: getSessionProperty");
    const auto name = json::require<std::string>(arguments, "property");
    if (name == "sessionName")
        co_return co_await sessionValue<GetSessionNameCommand>(std::move(facade));
    if (name == "bitDepth")
        co_return co_await sessionValue<GetSessionBitDepthCommand>(std::move(facade));
    if (name == "audioFormat")
        co_return co_await sessionValue<GetSessionAudioFormatCommand>(std::move(facade));
    if (name == "sampleRate")
        co_return co_await sessionValue<GetSessionSampleRateCommand>(std::move(facade));
    // Any other text, "startTime" included, ends here; for example "startTime" gives "Session
    // property startTime is not available".
    co_return toolResult("getSessionProperty", false, "Session property " + name + " is not available");
}

QCoro::Task<ToolResult> getFileLocations(Json arguments, Memory, Facade facade)
{
    LogService::i("LocalCommandTool: getFileLocations");
    // The model's filters are merged into the request as they are, without checking them against
    // the schema's enum.
    auto data = mergeArguments(sessionOperation("getFileLocations"), arguments);
    const auto result = co_await LocalCommandTool::createAndExecuteCommand(std::move(data), std::move(facade));
    auto mapped = standardResult("getFileLocations", result);
    if (result.isSuccess()) {
        std::size_t count = 0;
        // The count comes from the "result" array in the mapped data; if there is none, or it is
        // not an array, a successful call reports "Found 0 file locations".
        if (const Json* list = json::find(mapped.data, "result"); list && list->is_array())
            count = list->size();
        mapped.message = "Found " + std::to_string(count) + " file locations";
    } else {
        // Both branches replace the message that standardResult produced. If the failure has no
        // error text, the message ends at the colon.
        mapped.message = "Failed to get file locations: " + result.error().value_or("");
    }
    co_return mapped;
}

} // namespace

DomainToolset sessionAgentToolset()
{
    DomainToolset toolset;
    toolset.builtInInstructions = sessionInstructions();
    toolset.tools = sessionTools();
    // Unlike the plug-in and routing toolsets, the function list is rebuilt inside the factory on
    // every call instead of being kept in a static list.
    toolset.makeExecutors = [](Facade facade) {
        const std::vector<LocalToolFunction> functions{
            {"createSession", createSession},       {"openSession", openSession},
            {"openLastSession", openLastSession},   {"closeSession", closeSession},
            {"setTempo", setTempo},                 {"saveSession", saveSession},
            {"saveSessionAs", saveSessionAs},       {"createClickTrack", createClickTrack},
            {"updateClick", updateClick},           {"getTempo", getTempo},
            {"getSessionProperty", getSessionProperty}, {"getFileLocations", getFileLocations},
        };
        // The executors are keyed by tool name, so their order here does not matter. emplace would
        // keep the first entry if a name were ever listed twice.
        std::map<std::string, agents::ToolExecutor> executors;
        for (const auto& function : functions)
            executors.emplace(function.name, wrapLocalToolCall(function, facade));
        return executors;
    };
    return toolset;
}

} // namespace tandrel::tools
