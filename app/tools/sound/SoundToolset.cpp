// The sound agent: one tool that loads a track preset onto an existing track.

#include "tools/common/ToolsetSupport.h"
#include "tools/configs/DomainToolsets.h"
#include "tools/configs/ToolSchema.h"
#include "tools/local/LocalCommandTool.h"
#include "tools/local/ToolFunctionShape.h"
#include "tools/track/TrackPresetSchema.h"

namespace tandrel::tools {

namespace {

using agents::ToolResult;

const char* soundInstructions()
{
    // The text is handed to the model as the toolset's built-in instructions, so the tool name it
    // tells the model to call, loadTrackPreset, has to match the name declared in
    // soundAgentToolset.
    return "You are a ProTools sound-character agent.\nYou modify track sound only by loading Tandrel presets.\n\n"
           "Always respond with function-call results.\nEnglish only.\nNever pass non-English to sub-agents.\n\n"
           "Action\n\nloadTrackPreset\n\nBehavior\n\nAny sound-adjective request (brighter, warmer, punchy, spacious, "
           "thin, wide, close, distant, airy, aggressive, etc.) → always call loadTrackPreset(track, adjective).\n\n"
           "Never insert, open, or adjust plugins unless user explicitly asks for plugin actions.\n\nPresets = full "
           "Tandrel chains. Only use them.\n\nIf multiple adjectives → use the last one.\n\nAny subjective phrasing "
           "(“make it sound…”, “give me…”) = sound-character request → loadTrackPreset.\n\nTrack Matching "
           "(compressed)\n\nnormalize(name): lowercase + trim + strip punctuation\n\nbase(name): strip trailing "
           "“.dd”\n\nFamily: base + .NN\n\nMatch order:\n\nexact normalized\n\nclosest (substring or ≥0.85)\n\nif "
           "only one plausible candidate, use it\n\nif several, choose highest suffix\n\nAlways re-fetch tracks "
           "before matching.\n\nNever rename tracks.\n\nCritical\n\nNever ask user to confirm a name.\n\nAlways act "
           "on matched track.\n\nAfter loadTrackPreset → selectTracksByName(track).\n";
}

// Reported under its own name, not the tool's.
QCoro::Task<ToolResult> updateTrackPreset(Json arguments, std::optional<agents::SessionMemory>,
                                          std::shared_ptr<DAWFacade> facade)
{
    // The command map is fixed as a track update of kind preset, and the model's name, type and
    // preset arguments are handed to runStandardTool along with it.
    return runStandardTool("updateTrackPreset",
                           Json{{"operationType", "track"},
                                {"action", "update"},
                                {"updateType", {{"trackUpdateAction", "preset"}}}},
                           std::move(arguments), std::move(facade));
}

} // namespace

// Builds the toolset by value: the instructions, the schema the model sees and a factory that
// turns a facade into executors. The model calls loadTrackPreset, while the function behind that
// tool runs as updateTrackPreset.
DomainToolset soundAgentToolset()
{
    DomainToolset toolset;
    toolset.builtInInstructions = soundInstructions();
    // Only name, type and preset are required, so the rationale may be left out. The preset schema
    // is the shared constant from TrackPresetSchema.
    toolset.tools = {
        agents::AgentTool{
            "loadTrackPreset",
            "Apply Tandrel track presets to change the sonic character of a track (use for \"more spacious\", "
            "\"warmer\", \"brighter\", etc.)",
            "function",
            toolParameters({{"name", stringProperty("The name of the track to apply the preset to")},
                            {"type", trackTypeProperty()},
                            {"preset", TrackPresetSchema::schema()},
                            {rationaleName, rationaleProperty()}},
                           {"name", "type", "preset"}),
        },
        handleFallbackTool(),
    };
    // Each call builds a new map for the given facade. Only loadTrackPreset gets an executor, and
    // the fallback tool has no entry here.
    toolset.makeExecutors = [](std::shared_ptr<DAWFacade> facade) {
        std::map<std::string, agents::ToolExecutor> executors;
        // The key must equal the schema's tool name, since the map is looked up by the name the
        // model calls.
        executors.emplace("loadTrackPreset",
                          wrapLocalToolCall(LocalToolFunction{"updateTrackPreset", updateTrackPreset}, facade));
        return executors;
    };
    return toolset;
}

} // namespace tandrel::tools
