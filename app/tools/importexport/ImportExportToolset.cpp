// The import/export agent: exporting the session's mix to an audio file.

#include "tools/importexport/ImportExportToolset.h"

#include "tools/common/ToolsetSupport.h"
#include "tools/configs/DomainToolsets.h"
#include "tools/configs/ToolSchema.h"
#include "tools/local/ToolFunctionShape.h"

#include "daw/commands/session/GetSessionAudioFormatCommand.h"
#include "daw/commands/session/GetSessionSampleRateCommand.h"
#include "daw/commands/timeline/GetTimelineSelectionCommand.h"
#include "daw/commands/timeline/SelectSongStartToEndCommand.h"
#include "daw/commands/timeline/SetTimelineSelectionCommand.h"
#include "daw/commands/utility/GetMonitorOutputPathCommand.h"
#include "daw/values/BitDepth.h"
#include "daw/values/ExportAudioFormat.h"
#include "daw/values/SampleRate.h"
#include "daw/values/SessionAudioFormat.h"
#include "daw/values/TimelineLocation.h"
#include "daw/values/TimelineSelection.h"

#include "core/errors/AppError.h"
#include "core/json/JsonCodec.h"
#include "core/log/LogService.h"

#include <cstdio>
#include <exception>
#include <utility>

namespace tandrel::tools {

namespace {

using agents::SessionMemory;
using agents::ToolResult;
using Facade = std::shared_ptr<DAWFacade>;
using Memory = std::optional<SessionMemory>;

// The model's arguments after checking. interleaved and offlineBounce default to true, as the
// schema tells the model. Start and end stay raw JSON until rangeSelection parses them, which
// happens after the read-only session queries but before the selection is changed.
struct ExportArguments {
    std::string name = "Export";
    std::optional<Json> startLocation;
    std::optional<Json> endLocation;
    bool offlineBounce = true;
    // fileType and sampleRate left empty mean exportMixSteps asks the session for them.
    std::optional<std::string> fileType;
    bool interleaved = true;
    std::string bitDepth = "bit24";
    std::optional<std::string> sampleRate;
};

// Everything the model sent is read and checked before the first request, so a call that is
// refused leaves the session as it was. The texts the export command would read as a default
// (file type as wav, bit depth as 32-bit float) are refused instead: a mix written in a
// format nobody asked for is a wrong file, not a fallback.
ExportArguments readExportArguments(const Json& arguments)
{
    ExportArguments read;
    // Any non-empty text from fileNameProblem refuses the name. A missing name keeps "Export",
    // although the schema marks name as required.
    if (auto name = json::optional<std::string>(arguments, "name")) {
        if (auto problem = fileNameProblem(*name); !problem.empty())
            throw ArgumentError("Invalid export name: " + problem);
        read.name = std::move(*name);
    }
    read.startLocation = json::optional<Json>(arguments, "startLocation");
    read.endLocation = json::optional<Json>(arguments, "endLocation");
    read.offlineBounce = json::valueOr<bool>(arguments, "offlineBounce", true);
    read.interleaved = json::valueOr<bool>(arguments, "interleaved", true);
    read.fileType = json::optional<std::string>(arguments, "fileType");
    // A non-empty fallbackLine marks a text the format reader did not recognise.
    if (read.fileType && !readExportAudioFormat(*read.fileType).fallbackLine.empty())
        throw ArgumentError("Unsupported file type: " + *read.fileType);
    if (auto depth = json::optional<std::string>(arguments, "bitDepth")) {
        if (!readBitDepth(*depth).fallbackLine.empty())
            throw ArgumentError("Unsupported bit depth: " + *depth);
        read.bitDepth = std::move(*depth);
    }
    read.sampleRate = json::optional<std::string>(arguments, "sampleRate");
    // The result is discarded: the call is made only so that it throws.
    if (read.sampleRate)
        sampleRateFromString(*read.sampleRate); // raises for a rate the export cannot use
    return read;
}

// The type texts are matched exactly. samples is accepted here although the schema offers only
// minutesSeconds and barsBeats. Any other text throws ArgumentError, which exportMix turns into a
// failed result.
TimelineLocationType locationTypeOf(const std::string& text)
{
    if (text == "samples")
        return TimelineLocationType::samples;
    if (text == "minutesSeconds")
        return TimelineLocationType::minutesSeconds;
    if (text == "barsBeats")
        return TimelineLocationType::barsBeats;
    throw ArgumentError("Unsupported timeline location type: " + text);
}

// The width comes from the argument, so it pads to any width: value 7 with width 2 gives "07", and
// 5 with width 3 gives "005". 32 bytes hold any long long.
std::string twoDigits(std::int64_t value, int width)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*lld", width, static_cast<long long>(value));
    return buffer;
}

// 5|1|0, 1:02.500 or a sample number, as the export command reads its times.
std::string locationText(const TimelineLocation& location)
{
    // Only seconds and milliseconds are padded. Minutes and ticks are not: 12 min 5 s 7 ms gives
    // "12:05.007", and bar 10 beat 2 tick 0 gives "10|2|0".
    switch (location.type()) {
    case TimelineLocationType::barsBeats:
        return std::to_string(location.bar()) + "|" + std::to_string(location.beat()) + "|"
            + std::to_string(location.tick());
    case TimelineLocationType::minutesSeconds:
        return std::to_string(location.minutes()) + ":" + twoDigits(location.seconds(), 2) + "."
            + twoDigits(location.milliseconds(), 3);
    case TimelineLocationType::samples:
        return std::to_string(location.sample());
    // A type outside the three handled cases cannot be written as export text and fails the call.
    default:
        throw ArgumentError("Unsupported timeline location type: " + std::string(enumName(location.type())));
    }
}

// The selection of the given range, pre- and post-roll off; or a text that fails the call.
std::variant<TimelineSelection, std::string> rangeSelection(const Json& start, const Json& end)
{
    LogService::i("Setting timeline selection with provided start and end locations");
    const auto startPosition = json::require<std::string>(start, "position");
    const auto startType = json::require<std::string>(start, "type");
    const auto endPosition = json::require<std::string>(end, "position");
    const auto endType = json::require<std::string>(end, "type");
    // A mismatch is returned as text, not thrown, so exportMixSteps reports it as the whole
    // message, without a "Failed to ..." prefix.
    if (startType != endType)
        return std::string("Start and end location types must match");
    const auto type = locationTypeOf(startType);
    const auto in = TimelineLocation::parse(startPosition, type);
    const auto out = TimelineLocation::parse(endPosition, type);
    return TimelineSelection(in, out, in, out, false, false);
}

// Builds the JSON that CommandFactory turns into the export command, so the keys must match what
// that command reads. The audio source is always a physical output, named by the monitor output
// path.
Json exportOperation(const ExportArguments& read, const std::string& fileFormat, const std::string& sampleRate,
                     const std::string& startTime, const std::string& endTime, const std::string& source)
{
    Json operation = Json::object();
    operation["operationType"] = "importExport";
    operation["action"] = "exportMix";
    operation["name"] = read.name;
    operation["fileFormat"] = fileFormat;
    operation["interleaved"] = read.interleaved;
    operation["bitDepth"] = read.bitDepth;
    operation["sampleRate"] = sampleRate;
    operation["offlineBounce"] = read.offlineBounce;
    operation["startTime"] = startTime;
    operation["endTime"] = endTime;
    operation["audioSourceType"] = "physicalOut";
    operation["audioSourceName"] = source;
    return operation;
}

// The result is null when the command gave no value, so data always carries a "result" key.
Json exportResultData(const CommandResult<Json>& result)
{
    Json data = Json::object();
    data["result"] = result.result() ? *result.result() : Json(nullptr);
    return data;
}

// The message is prefix plus error; an empty error leaves just the prefix. The data holds only the
// raw error.
ToolResult earlyFailure(const std::string& prefix, const std::string& error)
{
    return toolResult("exportMix", false, prefix + error, errorData(error));
}

// Arguments are read first, so a bad argument throws before any request is made. Then the rate and
// format are resolved, the selection is set, and it is read back before export.
QCoro::Task<ToolResult> exportMixSteps(Json arguments, Facade facade)
{
    const auto read = readExportArguments(arguments);

    // This default and the wav default below apply only when the session query fails or returns
    // nothing, and that failure is not reported.
    std::string sampleRate = "rate48000";
    if (read.sampleRate) {
        sampleRate = *read.sampleRate;
    } else {
        GetSessionSampleRateCommand command(facade);
        const auto rate = co_await command.execute();
        if (rate.isSuccess() && rate.result()) {
            sampleRate = std::string(enumName(*rate.result()));
            LogService::i("Using session sample rate: " + sampleRate + " (" + displayName(*rate.result()) + ")");
        }
    }

    std::string fileFormat = "wav";
    if (read.fileType) {
        fileFormat = *read.fileType;
    } else {
        GetSessionAudioFormatCommand command(facade);
        const auto format = co_await command.execute();
        if (format.isSuccess() && format.result()) {
            // Any session format other than aiff is exported as wav.
            fileFormat = *format.result() == SessionAudioFormat::aiff ? "aiff" : "wav";
            LogService::i("Using session audio format as file type: " + fileFormat);
        }
    }

    // Both ends are needed for a range. With only one of them given, the whole song is selected
    // and the given end is ignored.
    if (!read.startLocation || !read.endLocation) {
        LogService::i("Selecting entire song for export");
        SelectSongStartToEndCommand command(facade);
        const auto selected = co_await command.execute();
        if (!selected.isSuccess())
            co_return earlyFailure("Failed to select song: ", selected.error().value_or(""));
    } else {
        auto range = rangeSelection(*read.startLocation, *read.endLocation);
        if (const auto* problem = std::get_if<std::string>(&range))
            co_return toolResult("exportMix", false, *problem, errorData(*problem));
        SetTimelineSelectionCommand command(facade, std::get<TimelineSelection>(std::move(range)));
        const auto set = co_await command.execute();
        if (!set.isSuccess())
            co_return earlyFailure("Failed to set timeline selection: ", set.userError().value_or(""));
    }

    // The selection is read back in barsBeats form, so the export gets the times the host actually
    // selected (the whole song, for instance) as bar|beat|tick text, whatever type the model used.
    GetTimelineSelectionCommand selectionCommand(facade, TimelineLocationType::barsBeats);
    const auto selection = co_await selectionCommand.execute();
    if (!selection.isSuccess() || !selection.result())
        co_return earlyFailure("Failed to get timeline selection: ", selection.error().value_or(""));

    GetMonitorOutputPathCommand pathCommand(facade);
    const auto path = co_await pathCommand.execute();
    if (!path.isSuccess() || !path.result())
        co_return earlyFailure("Failed to get monitor output path: ", path.error().value_or(""));
    LogService::i("Using monitor output path as audio source: " + *path.result());

    const auto startTime = locationText(selection.result()->start());
    const auto endTime = locationText(selection.result()->end());
    LogService::i("Using timeline selection - Start: " + startTime + ", End: " + endTime);

    // The facade is moved here, as its last use.
    const auto result = co_await LocalCommandTool::createAndExecuteCommand(
        exportOperation(read, fileFormat, sampleRate, startTime, endTime, *path.result()), std::move(facade));
    co_return toolResult("exportMix", result.isSuccess(),
                         result.isSuccess() ? "Mix exported successfully"
                                            : "Failed to export mix: " + result.userError().value_or(""),
                         exportResultData(result));
}

// Any exception from the steps, such as an argument refused in readExportArguments or a bad
// location, becomes a failed result prefixed "Failed to export mix: ". The session memory is
// ignored.
QCoro::Task<ToolResult> exportMix(Json arguments, Memory, Facade facade)
{
    LogService::i("LocalCommandTool: exportMix");
    std::optional<std::string> failure;
    try {
        co_return co_await exportMixSteps(std::move(arguments), std::move(facade));
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    co_return toolResult("exportMix", false, "Failed to export mix: " + *failure, errorData(*failure));
}

// Both position and type are required inside a location. The description names a samples format,
// but the enum offers only two types.
Json locationProperty(const std::string& description)
{
    Json location = typedProperty("object", description);
    location["properties"] = Json::object();
    location["properties"]["position"] = stringProperty(
        "Position value. Format depends on type: bars-beats format \"1|1|000\" (bar|beat|ticks), minutes-seconds "
        "format \"00:00.000\" (mm:ss.ms), or sample number for samples type");
    location["properties"]["type"]
        = describedEnumProperty("Timeline location type", {"minutesSeconds", "barsBeats"});
    location["required"] = {"position", "type"};
    return location;
}

// Only name is required. The enum texts offered here are the ones readExportArguments accepts.
agents::AgentTool exportMixTool()
{
    return functionTool(
        "exportMix", "Export mix from ProTools with specified parameters",
        {{rationaleName, rationaleProperty()},
         {"name", stringProperty("Name for the exported mix file (required)")},
         {"startLocation", locationProperty("Start location for export (optional)")},
         {"endLocation", locationProperty("End location for export (optional)")},
         {"fileType", describedEnumProperty("Audio file format (optional: wav, aiff, mp3, m4a)",
                                            {"wav", "aiff", "mp3", "m4a"})},
         {"interleaved", typedProperty("boolean", "Whether to export as interleaved file (optional, default: true)")},
         {"bitDepth", describedEnumProperty("Bit depth for export (optional: bit16, bit24, bit32Float)",
                                            {"bit16", "bit24", "bit32Float"})},
         {"sampleRate",
          describedEnumProperty("Sample rate for export (optional: rate44100, rate48000, rate96000, rate192000)",
                                {"rate44100", "rate48000", "rate96000", "rate192000"})},
         {"offlineBounce", typedProperty("boolean", "Whether to use offline bounce (optional, default: true)")}},
        {"name"});
}

} // namespace

const std::vector<LocalToolFunction>& importExportToolFunctions()
{
    // The static vector is built on the first call, and the same vector is returned afterwards.
    static const std::vector<LocalToolFunction> functions{{"exportMix", exportMix}};
    return functions;
}

DomainToolset importExportAgentToolset()
{
    // Pairs the instructions and the exportMix schema with a factory that binds each tool function
    // to the given facade.
    return DomainToolset{
        instructionLines({"You are a ProTools import and export agent.", "You know how to:", "- exportMix", "",
                          "You will always answer with function call results."}),
        {exportMixTool()},
        [](std::shared_ptr<DAWFacade> facade) { return wrapAll(importExportToolFunctions(), facade); }};
}

} // namespace tandrel::tools
