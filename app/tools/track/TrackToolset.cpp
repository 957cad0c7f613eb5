// The track agent: its tools and the functions behind them.

#include "tools/common/ToolsetSupport.h"
#include "tools/configs/DomainToolsets.h"
#include "tools/configs/ToolSchema.h"
#include "tools/local/LocalCommandTool.h"
#include "tools/local/ToolFunctionShape.h"
#include "tools/track/TrackPresetSchema.h"

#include "core/errors/AppError.h"
#include "core/json/JsonCodec.h"
#include "core/log/LogService.h"
#include "daw/commands/track/SetTrackPanCommand.h"
#include "daw/values/BitDepth.h"
#include "daw/values/SessionAudioFormat.h"
#include "daw/values/TrackType.h"

#include <charconv>
#include <cstdint>
#include <utility>

namespace tandrel::tools {

namespace {

using agents::AgentTool;
using agents::SessionMemory;
using agents::ToolResult;
using Memory = std::optional<SessionMemory>;
using Facade = std::shared_ptr<DAWFacade>;

// ---- schemas ----

Json typed(const char* type, const std::string& description)
{
    // The smallest property shape, a type and a description, used for the boolean flags and the
    // volume number.
    return Json{{"type", type}, {"description", description}};
}

Json nameList(const std::string& description)
{
    // A list of track names. The schema asks for strings but sets no minimum length, so it allows
    // an empty list.
    return Json{{"type", "array"}, {"items", {{"type", "string"}}}, {"description", description}};
}

Json enumText(const std::string& description, Json values)
{
    // A string property with "enum" added, so the model may only send one of the listed texts.
    auto property = stringProperty(description);
    property["enum"] = std::move(values);
    return property;
}

AgentTool tool(std::string name, std::string description, Json parameters)
{
    // Every tool here is declared with the kind "function".
    return AgentTool{std::move(name), std::move(description), "function", std::move(parameters)};
}

// A batch tool: a list of names and one flag, all three required.
AgentTool batchTool(const char* name, const char* description, const char* listText, const char* flagName,
                    const char* flagText)
{
    // Unlike most tools in this file, the batch tools list the rationale among the required keys,
    // next to trackNames and the flag. The flag's key is flagName, the same key setTracksFlag
    // later reads through BatchWording.
    return tool(name, description,
                toolParameters({{"trackNames", nameList(listText)},
                                {flagName, typed("boolean", flagText)},
                                {rationaleName, rationaleProperty()}},
                               {"trackNames", flagName, rationaleName}));
}

// Schema of the createTrack list. Each item is an object whose name, type, format, timebase and
// preset are all required by the schema, and minItems 1 keeps the model from sending an empty
// list. checkTrackItem enforces a subset of this at run time.
Json createTrackItems()
{
    Json item = Json::object();
    item["type"] = "object";
    Json properties = Json::object();
    properties["name"] = stringProperty("The name for the new track");
    properties["type"]
        = enumText("The type of track to create. Always load a virtual instrument unless the user specified that he "
                   "wants an audio track/live recording/real instrument",
                   {"unknown", "audio", "midi", "aux", "group", "master", "instrument"});
    properties["format"] = enumText("The audio format for the track", {"unknown", "mono", "stereo"});
    properties["timebase"] = enumText("The timebase for the track", {"unknown", "samples", "ticks", "none"});
    // A fresh schema per item, since it is moved into this item's properties.
    properties["preset"] = TrackPresetSchema::optionalPresetSchema();
    item["properties"] = std::move(properties);
    item["required"] = {"name", "type", "format", "timebase", "preset"};
    return Json{{"type", "array"}, {"description", "List of tracks to create"}, {"items", std::move(item)}, {"minItems", 1}};
}

const char* volumeText()
{
    // The numbers here only guide the model. volumeValue turns the sent value into a real without
    // comparing it to them.
    return "The volume level to set. For relative changes: Decrease: \"a bit\" (-3.0), \"no description\" (-6.0), "
           "\"a lot\" (-12.0); Increase: \"a bit\" (3.0), \"no description\" (6.0), \"a lot\" (12.0); \"Split the "
           "difference\": half of the previous value in the same direction (e.g. if the previous value was -6.0, the "
           "new value will be -3.0).";
}

std::string panText()
{
    // Every line of the description starts with twenty spaces, and the text also ends with that
    // indent.
    const std::string indent(20, ' ');
    return indent + "Pan position is an array of integers (-100 to 100, where 0 is center).\n" + indent
         + "For mono track relative pan change is a single element array [pan]: Left: \"a bit\" [-15], \"no "
           "description\" [-50], \"hard\" [-100]; Right: \"a bit\" [15], \"no description\" [50], \"hard\" [100]; "
           "\"Split the difference\": half of the previous value.\n"
         + indent
         + "For stereo track relative pan change is a two element array [left, right]: Left: \"a bit\" [-25,0], \"no "
           "description\" [-50,0], \"hard\" [-100,-100]; Right: \"a bit\" [0,15], \"no description\" [0,50], \"hard\" "
           "[100,100]; \"widen stereo image\": [-100,100], \"narrow stereo image\": [-25,25].\n"
         + indent;
}

std::vector<AgentTool> trackTools()
{
    // One rationale entry, copied into each tool's properties. It is required only where a
    // required list names it, as in bounceTrack and the batch tools.
    const auto rationale = std::pair<std::string, Json>{rationaleName, rationaleProperty()};
    Json pan = Json::object();
    pan["type"] = "array";
    pan["items"] = {{"type", "integer"}};
    pan["minItems"] = 1;
    // One element for a mono track, or two for left and right on a stereo track, matching panText.
    pan["maxItems"] = 2;
    pan["description"] = panText();
    Json fileFormat = Json::object();
    fileFormat["type"] = "string";
    fileFormat["enum"] = {"wav", "aiff"};
    // The wav default is applied in bounceTrack, not by the schema.
    fileFormat["description"] = "Audio file format (defaults to wav)";

    // getTracks and deleteTracks pass no required list, so no key is marked required for them.
    return {
        tool("getTracks", "Get information about all tracks in the current session", toolParameters({rationale})),
        tool("createTrack", "Create one or more new tracks in the session",
             toolParameters({{"tracks", createTrackItems()}, rationale}, {"tracks"})),
        tool("renameTrack", "Rename an existing track",
             toolParameters({{"name", stringProperty("The current name of the track to rename")},
                             {"newName", stringProperty("The new name for the track")},
                             rationale},
                            {"name", "newName"})),
        tool("soloTracks", "Solo or unsolo specified tracks",
             toolParameters({{"trackNames", nameList("List of track names to solo or unsolo")},
                             {"solo", typed("boolean", "True to solo, false to unsolo")},
                             {"safe", typed("boolean", "Solo safe mode (not implemented)")},
                             rationale},
                            {"trackNames", "solo"})),
        tool("muteTracks", "Mute or unmute specified tracks",
             toolParameters({{"trackNames", nameList("List of track names to mute or unmute")},
                             {"mute", typed("boolean", "True to mute, false to unmute")},
                             rationale},
                            {"trackNames", "mute"})),
        tool("recordEnableTracks", "Enable or disable recording on specified tracks",
             toolParameters({{"trackNames", nameList("List of track names to record enable or disable")},
                             {"type", trackTypeProperty()},
                             {"recordEnable", typed("boolean", "True to enable recording, false to disable")},
                             rationale},
                            {"trackNames", "type", "recordEnable"})),
        tool("recordSafeEnableTracks", "Enable or disable record safe on specified tracks",
             toolParameters({{"trackNames", nameList("List of track names to record safe enable or disable")},
                             {"recordSafe", typed("boolean", "True to enable record safe, false to disable")},
                             rationale},
                            {"trackNames", "recordSafe"})),
        tool("selectTracksByName", "Select or deselect tracks by name",
             toolParameters({{"trackNames", nameList("List of track names to select or deselect")},
                             {"select", typed("boolean", "True to select, false to deselect")},
                             rationale},
                            {"trackNames", "select"})),
        tool("setTrackVolume", "Set the volume level of a track",
             toolParameters({{"name", stringProperty("The name of the track to set volume for")},
                             {"type", trackTypeProperty()},
                             {"volume", typed("number", volumeText())},
                             {"absolute", typed("boolean", "True for absolute volume, false for relative change")},
                             rationale},
                            {"name", "type", "volume"})),
        tool("setTrackPan", "Set the pan position of a track",
             toolParameters({{"name", stringProperty("The name of the track to set pan for")},
                             {"type", trackTypeProperty()},
                             {"pan", std::move(pan)},
                             {"absolute", typed("boolean", "True for absolute pan, false for relative change")},
                             {"channel", enumText("The channel to set pan for", {"left", "right"})},
                             rationale},
                            {"name", "type", "pan"})),
        tool("deleteTracks", "Delete specified tracks from the session",
             toolParameters({{"trackNames", nameList("List of track names to delete")}, rationale})),
        tool("createPlaylist",
             "Create a new playlist on a track. Call this tool when you want to create a new playlist on a track. If "
             "the tool is not call return error.",
             toolParameters(
                 {{"trackName", stringProperty("The name of the track to create playlist on")},
                  {"playlistName",
                   stringProperty("The name for the new playlist. If it's not provided by user then use {trackName}.01")},
                  rationale},
                 {"trackName", "playlistName"})),
        handleFallbackTool(),
        batchTool("setTracksFrozen", "Freezes or unfreezes tracks to manage CPU resources. Supports batch operations.",
                  "Names of the tracks to freeze/unfreeze", "frozen", "true to freeze the tracks, false to unfreeze"),
        batchTool("setTracksShown", "Shows or hides tracks in the mixer and edit windows. Supports batch operations.",
                  "Names of the tracks to show/hide", "shown", "true to show the tracks, false to hide"),
        batchTool("setTracksActive",
                  "Sets tracks to active or inactive state. Inactive tracks are bypassed during playback. Supports "
                  "batch operations.",
                  "Names of the tracks to activate/deactivate", "active",
                  "true to activate the tracks, false to make inactive"),
        batchTool("setTracksInputMonitor",
                  "Enables or disables input monitoring for tracks. Supports batch operations.",
                  "Names of the tracks to set input monitoring", "inputMonitor",
                  "true to enable input monitoring, false to disable"),
        batchTool("setTracksOpen", "Expands or collapses track height in the edit window. Supports batch operations.",
                  "Names of the tracks to expand/collapse", "open", "true to expand tracks, false to collapse"),
        tool("bounceTrack", "Bounces a track to an audio file with specified format and options",
             toolParameters(
                 {{"trackName", stringProperty("Name of the track to bounce")},
                  {"fileName", stringProperty("Output file name (without extension)")},
                  {"outputDirectory", stringProperty("Output directory path (defaults to /tmp)")},
                  {"fileFormat", std::move(fileFormat)},
                  {"offlineBounce", typed("boolean", "Use offline bounce (faster) or real-time (defaults to true)")},
                  rationale},
                 {"trackName", "fileName", rationaleName})),
    };
}

const char* trackInstructions()
{
    // Returned as the toolset's built-in text. The tool names in its Actions line must match names
    // in trackTools for the model's calls to reach an executor.
    return "You are a Pro Tools track-management agent.\nReply only with function-call results.\nAlways in English.\n"
           "No non-English text to sub-agents.\n\nActions: getTracks, createTrack, renameTrack, soloTracks, "
           "muteTracks, recordEnableTracks, recordSafeEnableTracks, selectTracksByName, setTrackVolume, setTrackPan, "
           "deleteTracks, createPlaylist.\n\nDrum Loop Setup\n\nIf user asks for a drum loop: create 1 stereo "
           "Instrument Track and load the Funky adjective preset.\n\nLive Drum Recording Setup\n\nIf user asks for "
           "live drum recording: create audio tracks + presets for:\nKick (mono), Snare (mono), Hi-Hat (mono), Toms "
           "(mono), Floor (mono), Ride (mono), Crash (mono), Overheads (stereo), Room (stereo).\nAfter creation → "
           "select last track.\nNo routing unless asked.\n\nTrack Name Persistence\n\nGoal: resolve user names to the "
           "correct track despite playlist suffixes and close-name variants.\n\nDefinitions:\nnormalize(n): lowercase "
           "+ trim + strip punctuation.\nbase(n): remove trailing “.dd”.\nFamily: base(n) + .NN.\n\nMatch "
           "order:\n\nexact normalized match\n\nclosest match (substring or similarity ≥0.85)\n\nif exactly one "
           "candidate fits (“bass” → “synth bass”), use it\n\nif several match, choose highest numeric suffix\n\nOn "
           "playlist creation: store canonical_name = { base, current }.\nAlways re-fetch track list before "
           "matching.\nNever auto-rename.\n\nGlobal Rules\n\nNever ask for confirmation.\n\nIf no exact match: return "
           "the closest track unless multiple equal candidates exist.\n\nAfter every createTrack: end with "
           "selectTracksByName(last_created_track).\n";
}

// ---- tool functions ----

Json trackOperation(const char* action)
{
    // Every command map starts from these two keys. Callers then add updateType or other fields
    // before the map goes to the command factory.
    return Json{{"operationType", "track"}, {"action", action}};
}

Json argumentOrNull(const Json& arguments, const char* key)
{
    // An absent key and an explicit null both become a null Json, so the "value" key is always
    // written into updateType, and whether null is acceptable is left to the code that reads it.
    const Json* value = presentArgument(arguments, key);
    return value ? *value : Json();
}

// An update of a list of tracks: the flag travels as the update's value, the names as texts.
QCoro::Task<ToolResult> updateTracks(const char* toolName, const char* updateAction, const char* flagName,
                                     Json arguments, Facade facade)
{
    // The log line names the tool that was called, for example "LocalCommandTool: soloTracks".
    LogService::i(std::string("LocalCommandTool: ") + toolName);
    auto operation = trackOperation("update");
    // A missing flag is written as null rather than left out.
    operation["updateType"] = {{"trackUpdateAction", updateAction}, {"value", argumentOrNull(arguments, flagName)}};
    auto data = mergeArguments(std::move(operation), arguments);
    // Written after the merge, so the names reach the factory as a checked list of strings.
    // require fails when trackNames is absent or holds anything but strings, and no command runs
    // in that case.
    data["trackNames"] = json::require<std::vector<std::string>>(arguments, "trackNames");
    const auto result = co_await LocalCommandTool::createAndExecuteCommand(std::move(data), std::move(facade));
    // The command result is mapped to a ToolResult reported under toolName.
    co_return standardResult(toolName, result);
}

QCoro::Task<ToolResult> getTracks(Json arguments, Memory, Facade facade)
{
    // Needs no argument beyond the optional rationale; the operation alone asks for the track
    // list.
    return runStandardTool("getTracks", trackOperation("getTracks"), std::move(arguments), std::move(facade));
}

// What the factory's create row reads of one item, checked for every item before the first
// track is made: a bad item further down must not leave tracks behind an error.
void checkTrackItem(const Json& item, std::size_t index)
{
    // Errors are prefixed with the item's position: a missing name in the third item reads
    // "tracks[2]: " followed by the original message.
    const std::string where = "tracks[" + std::to_string(index) + "]";
    try {
        if (!item.is_object())
            json::throwNotObject(where, item);
        json::require<std::string>(item, "name");
        json::require<std::string>(item, "type");
        // The optional reads check the type only when the key is present, so format and timebase
        // may be left out here even though the schema requires them.
        json::optional<std::string>(item, "format");
        json::optional<std::string>(item, "timebase");
        // The preset must be present and an object. A null preset is found by find and then fails
        // the object check.
        const Json* preset = json::find(item, "preset");
        if (!preset)
            json::throwMissing("preset");
        if (!preset->is_object())
            json::throwNotObject("preset", *preset);
        // Within the preset, only sound and adjective are demanded; soundSubtype is checked only
        // when it is given.
        json::require<std::string>(*preset, "sound");
        json::require<std::string>(*preset, "adjective");
        json::optional<std::string>(*preset, "soundSubtype");
    } catch (const AppError& error) {
        // Any AppError from the checks becomes one ArgumentError that names the item, so the
        // caller sees which entry was wrong.
        throw ArgumentError(where + ": " + error.what());
    }
}

QCoro::Task<ToolResult> createTrack(Json arguments, Memory, Facade facade)
{
    LogService::i("LocalCommandTool: createTrack");
    // require fails when tracks is missing or is not a list, before anything is made.
    const auto items = json::require<std::vector<Json>>(arguments, "tracks");
    // Items are checked in order and the first bad one throws, so with items [good, bad] no track
    // is created.
    for (std::size_t i = 0; i < items.size(); ++i)
        checkTrackItem(items[i], i);

    // Items are created one after another, and the loop goes on after a failure, so tracks made
    // before and after a failed item stay. allSucceeded is true only when every item succeeded.
    bool allSucceeded = true;
    std::vector<std::string> messages;
    Json results = Json::array();
    for (const auto& item : items) {
        auto data = mergeArguments(trackOperation("create"), item);
        // The facade is copied, not moved, because each item needs it.
        const auto result = co_await LocalCommandTool::createAndExecuteCommand(std::move(data), facade);
        auto itemResult = standardResult("createTrack", result);
        allSucceeded = allSucceeded && itemResult.success;
        messages.push_back(itemResult.message);
        results.push_back(std::move(itemResult.data));
    }
    // Messages are joined with "," and no space, so two items reporting "a" and "b" give "a,b".
    // results keeps one entry per item in input order.
    co_return toolResult("createTrack", allSucceeded, joined(messages, ","), Json{{"results", std::move(results)}});
}

QCoro::Task<ToolResult> renameTrack(Json arguments, Memory, Facade facade)
{
    auto operation = trackOperation("update");
    // newName becomes the update value, and a missing newName is sent as null.
    operation["updateType"] = {{"trackUpdateAction", "trackName"}, {"value", argumentOrNull(arguments, "newName")}};
    return runStandardTool("renameTrack", std::move(operation), std::move(arguments), std::move(facade));
}

QCoro::Task<ToolResult> soloTracks(Json arguments, Memory, Facade facade)
{
    // Only the solo flag becomes the update value; the schema's safe flag is not read here.
    return updateTracks("soloTracks", "solo", "solo", std::move(arguments), std::move(facade));
}

QCoro::Task<ToolResult> muteTracks(Json arguments, Memory, Facade facade)
{
    return updateTracks("muteTracks", "mute", "mute", std::move(arguments), std::move(facade));
}

// The record-enable command arms only the first name it is given, so every name gets its own.
QCoro::Task<ToolResult> recordEnableTracks(Json arguments, Memory, Facade facade)
{
    LogService::i("LocalCommandTool: recordEnableTracks");
    // require fails when trackNames is missing or not a list of strings, before any command runs.
    const auto names = json::require<std::vector<std::string>>(arguments, "trackNames");
    auto operation = trackOperation("update");
    operation["updateType"]
        = {{"trackUpdateAction", "recording"}, {"value", argumentOrNull(arguments, "recordEnable")}};
    // The shared part of every per-name command is built once. Each loop pass copies it and sets a
    // one-element name list, such as ["Kick"].
    const auto base = mergeArguments(std::move(operation), arguments);

    std::vector<std::string> failures;
    for (const auto& name : names) {
        auto data = base;
        data["trackNames"] = Json::array({name});
        const auto result = co_await LocalCommandTool::createAndExecuteCommand(std::move(data), facade);
        // Each name is tried even after an earlier one failed. Only failures are collected, each
        // with the message standardResult maps for it.
        if (!result.isSuccess()) {
            const auto mapped = standardResult("recordEnableTracks", result);
            failures.push_back(name + ": " + mapped.message);
        }
    }
    // Success carries an empty message, and an empty name list also ends here with no command run.
    // For example, names ["Kick", "Snare"] with Snare failing give false and "Snare: <message>";
    // several failures are joined with "; ".
    if (failures.empty())
        co_return toolResult("recordEnableTracks", true, "");
    co_return toolResult("recordEnableTracks", false, joined(failures, "; "));
}

QCoro::Task<ToolResult> recordSafeEnableTracks(Json arguments, Memory, Facade facade)
{
    return updateTracks("recordSafeEnableTracks", "recordSafe", "recordSafe", std::move(arguments), std::move(facade));
}

QCoro::Task<ToolResult> selectTracksByName(Json arguments, Memory, Facade facade)
{
    return updateTracks("selectTracksByName", "select", "select", std::move(arguments), std::move(facade));
}

// Integers and numeric texts become reals; anything else goes on for the factory to refuse.
Json volumeValue(const Json& volume)
{
    // An integer 3 becomes 3.0; a real such as -4.5 falls through to the last return unchanged.
    if (volume.is_number_integer())
        return static_cast<double>(volume.get<std::int64_t>());
    if (volume.is_string()) {
        const auto& text = volume.get_ref<const std::string&>();
        double value = 0;
        // from_chars must consume the whole text. "-6.5" gives -6.5, while "6dB" stops at 'd', and
        // " 3" or "+3" fail at the first character, so all three throw ArgumentError.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || error != std::errc{} || end != text.data() + text.size())
            throw ArgumentError("Invalid volume: " + text);
        return value;
    }
    // Null from an absent volume, booleans and other types pass through unchanged.
    return volume;
}

QCoro::Task<ToolResult> setTrackVolume(Json arguments, Memory, Facade facade)
{
    auto operation = trackOperation("update");
    // absolute is passed on as sent, or as null when the model left it out.
    operation["updateType"] = {{"trackUpdateAction", "volume"},
                               {"value", volumeValue(argumentOrNull(arguments, "volume"))},
                               {"absolute", argumentOrNull(arguments, "absolute")}};
    return runStandardTool("setTrackVolume", std::move(operation), std::move(arguments), std::move(facade));
}

double panInteger(const Json& value)
{
    if (value.is_number_integer())
        return static_cast<double>(value.get<std::int64_t>());
    // Integers pass straight through. Any other non-string is turned into its JSON text first, so
    // 1.5 becomes "1.5", parsing stops at '.', and the call throws "Invalid pan value: 1.5"; true
    // fails the same way. A parsed integer is returned as a real.
    const auto text = value.is_string() ? value.get<std::string>() : value.dump();
    std::int64_t parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size())
        throw ArgumentError("Invalid pan value: " + text);
    return static_cast<double>(parsed);
}

QCoro::Task<ToolResult> setTrackPan(Json arguments, Memory, Facade facade)
{
    LogService::i("LocalCommandTool: setTrackPan");
    // pan must be present, or require fails; the branches below decide what shapes are accepted.
    const Json pan = json::require<Json>(arguments, "pan");
    std::vector<double> values;
    // An array gives one value per element, and any bad element fails the whole call. A single
    // integer or numeric text becomes a one-element list, so "-15" gives [-15.0]. Objects, reals
    // and booleans at the top level are refused.
    if (pan.is_array()) {
        for (const auto& element : pan)
            values.push_back(panInteger(element));
    } else if (pan.is_number_integer() || pan.is_string()) {
        values.push_back(panInteger(pan));
    } else {
        throw ArgumentError("Invalid pan value: " + pan.dump());
    }
    auto name = json::require<std::string>(arguments, "name");
    const auto type = trackTypeFromString(json::require<std::string>(arguments, "type"));
    // absolute must be present and boolean here, so a call without it fails before the command is
    // built.
    const auto absolute = json::require<bool>(arguments, "absolute");
    // This tool builds its command directly instead of going through the factory map used by the
    // other tools.
    SetTrackPanCommand command(facade, std::move(name), type, std::move(values), absolute);
    const auto result = co_await command.executeAsJson();
    auto mapped = standardResult("setTrackPan", result);
    // The command's data is replaced by an empty object in the reply.
    mapped.data = Json::object();
    co_return mapped;
}

QCoro::Task<ToolResult> deleteTracks(Json arguments, Memory, Facade facade)
{
    LogService::i("LocalCommandTool: deleteTracks");
    // The action here is "remove". The model's arguments are merged in, and trackNames is then
    // overwritten with the checked string list, as in updateTracks.
    auto data = mergeArguments(trackOperation("remove"), arguments);
    data["trackNames"] = json::require<std::vector<std::string>>(arguments, "trackNames");
    const auto result = co_await LocalCommandTool::createAndExecuteCommand(std::move(data), std::move(facade));
    co_return standardResult("deleteTracks", result);
}

QCoro::Task<ToolResult> createPlaylist(Json arguments, Memory, Facade facade)
{
    // The operation carries only the action; trackName and playlistName come from the model's
    // arguments.
    return runStandardTool("createPlaylist", trackOperation("createPlaylist"), std::move(arguments),
                           std::move(facade));
}

// Per-tool texts for setTracksFlag. toolName is both the reported name and the operation's action.
// flagName is the key read from the arguments and written into the operation. successOn or
// successOff is picked by the flag, and failure prefixes an error message.
struct BatchWording {
    const char* toolName;
    const char* flagName;
    const char* successOn;
    const char* successOff;
    const char* failure;
};

QCoro::Task<ToolResult> setTracksFlag(BatchWording wording, Json arguments, Facade facade)
{
    // presentArgument treats null like absent, so an explicit null for either key also gets the
    // reply below.
    const Json* names = presentArgument(arguments, "trackNames");
    const Json* flagValue = presentArgument(arguments, wording.flagName);
    // A missing key returns a failed result instead of throwing. For example, setTracksFrozen
    // without frozen reports "trackNames (array) and frozen (boolean) are required".
    if (!names || !flagValue) {
        LogService::i(std::string("LocalCommandTool: ") + wording.toolName);
        co_return toolResult(wording.toolName, false,
                             std::string("trackNames (array) and ") + wording.flagName + " (boolean) are required");
    }
    // The flag is present by now, but a non-boolean value makes require fail instead of producing
    // the message above.
    const bool on = json::require<bool>(arguments, wording.flagName);
    auto operation = trackOperation(wording.toolName);
    // The names are copied into the operation as the model sent them.
    operation["trackNames"] = *names;
    operation[wording.flagName] = on;
    // runWordedTool gets the success text chosen by the flag: for setTracksFrozen, true gives
    // "Tracks frozen successfully" and false gives "Tracks unfrozen successfully".
    co_return co_await runWordedTool(wording.toolName, std::move(operation), std::move(arguments), std::move(facade),
                                     on ? wording.successOn : wording.successOff, wording.failure);
}

// Each of the five wrappers only supplies its wording; all of the behaviour lives in
// setTracksFlag.
QCoro::Task<ToolResult> setTracksFrozen(Json arguments, Memory, Facade facade)
{
    return setTracksFlag({"setTracksFrozen", "frozen", "Tracks frozen successfully", "Tracks unfrozen successfully",
                          "Failed to set frozen state: "},
                         std::move(arguments), std::move(facade));
}

QCoro::Task<ToolResult> setTracksShown(Json arguments, Memory, Facade facade)
{
    return setTracksFlag({"setTracksShown", "shown", "Tracks shown successfully", "Tracks hidden successfully",
                          "Failed to set shown state: "},
                         std::move(arguments), std::move(facade));
}

QCoro::Task<ToolResult> setTracksActive(Json arguments, Memory, Facade facade)
{
    return setTracksFlag({"setTracksActive", "active", "Tracks set to active successfully",
                          "Tracks set to inactive successfully", "Failed to set active state: "},
                         std::move(arguments), std::move(facade));
}

QCoro::Task<ToolResult> setTracksInputMonitor(Json arguments, Memory, Facade facade)
{
    return setTracksFlag({"setTracksInputMonitor", "inputMonitor", "Input monitoring enabled successfully",
                          "Input monitoring disabled successfully", "Failed to set input monitor: "},
                         std::move(arguments), std::move(facade));
}

QCoro::Task<ToolResult> setTracksOpen(Json arguments, Memory, Facade facade)
{
    return setTracksFlag({"setTracksOpen", "open", "Tracks expanded successfully", "Tracks collapsed successfully",
                          "Failed to set open state: "},
                         std::move(arguments), std::move(facade));
}

// Why the bounce settings the model sent cannot be used, or "". The file lands at
// outputDirectory/fileName, and a format the factory does not know must not turn into a WAV.
std::string bounceProblem(const Json& data)
{
    // Checks run in order and the first problem is returned. fileName, outputDirectory and
    // fileFormat must all be present; bounceTrack's defaults supply the last two.
    const auto fileName = json::require<std::string>(data, "fileName");
    // For example, fileName "../mix" contains "/" and is refused as "invalid fileName: the name
    // may not contain "/"".
    if (auto problem = fileNameProblem(fileName); !problem.empty())
        return "invalid fileName: " + problem;
    if (auto problem = outputDirectoryProblem(json::require<std::string>(data, "outputDirectory")); !problem.empty())
        return problem;
    const auto format = json::require<std::string>(data, "fileFormat");
    // readSessionAudioFormat reports an unrecognised text through a non-empty fallbackLine, and
    // that is taken as a refusal here.
    if (!readSessionAudioFormat(format).fallbackLine.empty())
        return "unknown file format: " + format;
    // bitDepth is optional and is checked only when present, in the same way.
    if (auto depth = json::optional<std::string>(data, "bitDepth"); depth && !readBitDepth(*depth).fallbackLine.empty())
        return "unknown bit depth: " + *depth;
    return {};
}

QCoro::Task<ToolResult> bounceTrack(Json arguments, Memory, Facade facade)
{
    LogService::i("LocalCommandTool: bounceTrack");
    const char* failure = "Failed to bounce track: ";
    // Both keys must be present and non-null; otherwise the reply is a failed result, not an
    // exception.
    if (!presentArgument(arguments, "trackName") || !presentArgument(arguments, "fileName")) {
        co_return toolResult("bounceTrack", false, "trackName and fileName are required");
    }
    auto operation = trackOperation("bounceTrack");
    operation["trackName"] = arguments.at("trackName");
    operation["fileName"] = arguments.at("fileName");
    // Defaults fill the gaps: outputDirectory /tmp, fileFormat wav and offlineBounce true. Values
    // the model sent are taken as they are.
    operation["outputDirectory"] = presentArgument(arguments, "outputDirectory") ? arguments.at("outputDirectory")
                                                                                 : Json("/tmp");
    operation["fileFormat"] = presentArgument(arguments, "fileFormat") ? arguments.at("fileFormat") : Json("wav");
    operation["offlineBounce"] = presentArgument(arguments, "offlineBounce") ? arguments.at("offlineBounce") : Json(true);
    // The checks read the map as the factory will: the model's values where it sent them.
    const auto checked = mergeArguments(operation, arguments);
    // A refusal is logged as a warning and returned with the failure prefix, and no command runs.
    // For example, an outputDirectory of "tmp" gives "Failed to bounce track: the output directory
    // must be an absolute path".
    if (auto problem = bounceProblem(checked); !problem.empty()) {
        LogService::w("LocalCommandTool: bounceTrack refused: " + problem);
        co_return toolResult("bounceTrack", false, failure + problem);
    }
    auto result = co_await LocalCommandTool::createAndExecuteCommand(checked, std::move(facade));
    std::string path;
    if (result.isSuccess()) {
        // The path is read from a string "value" in the result data. If it is missing, the success
        // text ends after "Track bounced to: ".
        const auto data = result.dataToJson();
        if (const Json* value = json::find(data, "value"); value && value->is_string())
            path = value->get<std::string>();
    }
    // The success text and the failure prefix are both handed to wordedResult together with the
    // result.
    co_return wordedResult("bounceTrack", result, "Track bounced to: " + path, failure);
}

} // namespace

DomainToolset trackAgentToolset()
{
    // Built by value like the sound toolset: the built-in instructions, the schemas from
    // trackTools and a factory for the executors.
    DomainToolset toolset;
    toolset.builtInInstructions = trackInstructions();
    toolset.tools = trackTools();
    toolset.makeExecutors = [](Facade facade) {
        // Each entry pairs a tool name with its function. The name is the map key, so it must
        // equal the name in trackTools for the model's call to reach it, and handleFallbackTool
        // has no entry.
        const std::vector<LocalToolFunction> functions{
            {"createTrack", createTrack},
            {"getTracks", getTracks},
            {"renameTrack", renameTrack},
            {"soloTracks", soloTracks},
            {"muteTracks", muteTracks},
            {"recordEnableTracks", recordEnableTracks},
            {"recordSafeEnableTracks", recordSafeEnableTracks},
            {"selectTracksByName", selectTracksByName},
            {"setTrackVolume", setTrackVolume},
            {"setTrackPan", setTrackPan},
            {"deleteTracks", deleteTracks},
            {"createPlaylist", createPlaylist},
            {"setTracksFrozen", setTracksFrozen},
            {"setTracksShown", setTracksShown},
            {"setTracksActive", setTracksActive},
            {"setTracksInputMonitor", setTracksInputMonitor},
            {"setTracksOpen", setTracksOpen},
            {"bounceTrack", bounceTrack},
        };
        std::map<std::string, agents::ToolExecutor> executors;
        // emplace keeps the first entry for a name, so a repeated name would not replace an
        // earlier function.
        for (const auto& function : functions)
            executors.emplace(function.name, wrapLocalToolCall(function, facade));
        return executors;
    };
    return toolset;
}

} // namespace tandrel::tools
