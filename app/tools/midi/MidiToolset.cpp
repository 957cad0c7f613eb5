// The MIDI agent: quantizing a clip.

#include "tools/midi/MidiToolset.h"

#include "tools/common/ToolsetSupport.h"
#include "tools/configs/DomainToolsets.h"
#include "tools/configs/ToolSchema.h"
#include "tools/local/ToolFunctionShape.h"

#include "daw/commands/editing/QuantizeClipCommand.h"
#include "daw/values/ClipQuantizeOptions.h"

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

// The parsers fall back to a default for a text they do not know; quantizing to a grid the
// model did not ask for would change the notes wrongly, so such a text is refused.
template <class E>
E refusingFallback(const TextConversion<E>& conversion, const std::string& what, const std::string& text)
{
    // A non-empty fallbackLine is taken as the sign that the parser did not recognise the text. In
    // that case an ArgumentError is thrown instead of the default value being returned.
    if (!conversion.fallbackLine.empty())
        throw ArgumentError("Unknown " + what + ": " + text);
    return conversion.value;
}

// Swing and strength are percentages, as the schema states.
std::int64_t percentage(const Json& arguments, const std::string& key)
{
    // A missing key counts as 100. The bounds are inclusive, so 0 and 100 pass, while -5 or 101
    // raise an ArgumentError that names the key.
    const auto value = json::valueOr<std::int64_t>(arguments, key, 100);
    if (value < 0 || value > 100)
        throw ArgumentError(key + " must be between 0 and 100, not " + std::to_string(value));
    return value;
}

ClipQuantizeOptions quantizeOptions(const Json& arguments)
{
    ClipQuantizeOptions options;
    // grid is required, and gridOption defaults to "normal". Both pass through refusingFallback,
    // so a misspelt grid fails instead of quantizing to a default grid.
    const auto grid = json::require<std::string>(arguments, "grid");
    options.grid = refusingFallback(readQuantizeGrid(grid), "quantize grid", grid);
    const auto gridOption = json::valueOr<std::string>(arguments, "gridOption", "normal");
    options.gridOption = refusingFallback(readQuantizeGridOption(gridOption), "quantize grid option", gridOption);
    // With no flags given, note-ons are quantized, note-offs are not, durations are kept, and
    // swing and strength are both 100.
    options.noteOn = json::valueOr<bool>(arguments, "noteOn", true);
    options.noteOff = json::valueOr<bool>(arguments, "noteOff", false);
    options.preserveNoteDuration = json::valueOr<bool>(arguments, "preserveNoteDuration", true);
    options.swing = percentage(arguments, "swing");
    options.strength = percentage(arguments, "strength");
    return options;
}

// The data attached to a command outcome: the options as they were applied, plus the success flag
// under "result".
Json quantizeData(const ClipQuantizeOptions& options, bool success)
{
    Json data = Json::object();
    data["options"] = options.toJson();
    data["result"] = success;
    return data;
}

QCoro::Task<ToolResult> quantizeClip(Json arguments, Memory, Facade facade)
{
    LogService::i("LocalCommandTool: quantizeClip - " + json::dumpSafe(arguments));
    // Set only in the handler below. Exceptions from reading the arguments, building the options
    // or running the command all end up as a failed result instead of leaving the task.
    std::optional<std::string> failure;
    try {
        auto clipName = json::require<std::string>(arguments, "clipName");
        const auto options = quantizeOptions(arguments);
        QuantizeClipCommand command(std::move(facade), std::move(clipName), options);
        // The co_await sits inside the try, so an exception thrown while the command runs is
        // caught like an argument error.
        const auto result = co_await command.execute();
        // The failure message appends error(), not userError(). The data carries the options
        // either way.
        co_return toolResult("quantizeClip", result.isSuccess(),
                             result.isSuccess() ? "Quantized clip successfully"
                                                : "Failed to quantize clip: " + result.error().value_or(""),
                             quantizeData(options, result.isSuccess()));
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    // Only the catch path reaches this line, and it has always set failure by then.
    co_return toolResult("quantizeClip", false, "Failed to quantize clip: " + *failure, errorData(*failure));
}

// A string property whose values are limited to the given list. The list is serialised as the JSON
// "enum" array.
Json enumFirstProperty(const std::vector<std::string>& values, const std::string& description)
{
    Json property = Json::object();
    property["type"] = "string";
    property["enum"] = values;
    property["description"] = description;
    return property;
}

std::vector<agents::AgentTool> midiTools()
{
    // The schema requires only clipName and grid; quantizeOptions supplies defaults for the other
    // fields. The fallback tool is offered beside quantizeMidi.
    return {
        functionTool(
            "quantizeMidi",
            "Quantize a MIDI clip to align notes to a specific grid. This tool will select the specified clip and "
            "apply quantization with the given parameters.",
            {{"clipName", stringProperty("Name of the MIDI clip to quantize")},
             {"grid", enumFirstProperty({"whole", "half", "quarter", "eighth", "sixteenth", "thirtySecond",
                                         "sixtyFourth"},
                                        "Quantization grid (note duration)")},
             {"gridOption", enumFirstProperty({"normal", "dotted", "triplet"},
                                              "Grid option modifier (normal, dotted, or triplet)")},
             {"noteOn", typedProperty("boolean", "Quantize note on events")},
             {"noteOff", typedProperty("boolean", "Quantize note off events")},
             {"preserveNoteDuration", typedProperty("boolean", "Preserve note duration")},
             {"swing", typedProperty("integer", "Swing amount (0-100)")},
             {"strength", typedProperty("integer", "Quantize strength (0-100)")}},
            {"clipName", "grid"}),
        handleFallbackTool(),
    };
}

std::string midiInstructions()
{
    return instructionLines({"You are a ProTools MIDI management agent.", "Actions: quantizeMidi.",
                             "Always return function-call results.", "", "Rules:", "",
                             "Always infer the target MIDI clip automatically (current or last-selected).", "",
                             "Never ask which clip."});
}

} // namespace

const std::vector<LocalToolFunction>& midiToolFunctions()
{
    // Built once on first call. The order matters because midiAgentToolset takes front() as
    // quantizeClip.
    static const std::vector<LocalToolFunction> functions{{"quantizeClip", quantizeClip}};
    return functions;
}

DomainToolset midiAgentToolset()
{
    return DomainToolset{midiInstructions(), midiTools(), [](std::shared_ptr<DAWFacade> facade) {
                             std::map<std::string, agents::ToolExecutor> executors;
                             // The tool the model calls is "quantizeMidi", but the wrapped
                             // function keeps the name "quantizeClip". Each call of this lambda
                             // builds a fresh map bound to the facade it is given.
                             executors.emplace("quantizeMidi", wrapLocalToolCall(midiToolFunctions().front(), facade));
                             return executors;
                         }};
}

} // namespace tandrel::tools
