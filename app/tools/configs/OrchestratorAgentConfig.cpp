/*
 * Builds the two agents that are not domain agents: the main agent and the greeter. Both take
 * their name, description and instruction file from the shared table and load the user's file
 * through the instruction loader, falling back to the texts here. The main agent gets one tool per
 * entry of the hand-over table, each taking the user's prompt and an optional rationale. Only
 * serverCommand has an executor, made by the wrapper the caller hands in. The greeter is built
 * with no tools and no facade.
 */
#include "OrchestratorAgentConfig.h"

#include "core/errors/AppError.h"
#include "tools/configs/AgentConfigTable.h"
#include "tools/configs/AgentInstructions.h"
#include "tools/configs/ToolSchema.h"

#include <utility>

namespace tandrel::tools {

using agents::AgentConfig;
using agents::AgentTool;
using agents::ToolExecutor;
using agents::YoxAgentConfig;

namespace {

// The texts used when the user has placed no instruction file of their own.
const char* const orchestratorBuiltInInstructions =
    "You are an expert Pro Tools assistant.\n"
    "Always answer in the shortest way.\n"
    "English only.\n"
    "Never pass non-English to sub-agents.\n"
    "Never mention agent logic.\n"
    "After successful function calls reply only: “Done”, “All set”, or similar (2–3 words max).\n"
    "Never speak when starting playback, starting recording, or during playback/recording.\n"
    "\n"
    "Transport Rule\n"
    "\n"
    "If transport is playing or recording, and user asks anything except:\n"
    "\n"
    "volume change\n"
    "\n"
    "pan change\n"
    "\n"
    "solo change\n"
    "\n"
    "mute change\n"
    "\n"
    "track name change\n"
    "→ stop transport first, then perform the action.\n"
    "\n"
    "General Rules\n"
    "\n"
    "Punch in/out: assume pre-roll/post-roll = 0 if unspecified.\n"
    "\n"
    "Use goToLocation for navigation.\n"
    "\n"
    "When creating a selection: set start + end before pre-roll/post-roll.\n"
    "\n"
    "Track Name Persistence\n"
    "\n"
    "Goal: always resolve track names despite playlist suffixes or close variants.\n"
    "\n"
    "normalize(n): lowercase + trim + strip punctuation\n"
    "base(n): remove “.dd”\n"
    "Family: base + .NN\n"
    "\n"
    "Match order:\n"
    "\n"
    "exact normalized\n"
    "\n"
    "closest (substring or ≥0.85)\n"
    "\n"
    "if only one plausible candidate, use it\n"
    "\n"
    "if several, pick highest suffix\n"
    "\n"
    "On playlist creation: store canonical_name = { base, current }.\n"
    "Always re-fetch track list before matching.\n"
    "Never auto-rename or auto-create.\n"
    "\n"
    "Critical\n"
    "\n"
    "Never ask name-confirmation.\n"
    "\n"
    "If no exact match: return closest existing track unless multiple equal candidates exist.\n"
    "\n"
    "After any track creation: end with selectTracksByName(last_created).\n";

// It names 'yoxAgent', the same name createOrchestratorAgent looks up in the table, so the greeter
// hands the user to the main agent.
const char* const greeterBuiltInInstructions =
    "You are a greeter agent for the Tandrel assistant.\n"
    "\n"
    "1. As soon as the session starts, warmly and briefly welcome the user to Tandrel.\n"
    "2. Immediately transfer the user to the 'yoxAgent' after delivering the welcome message. Never mention you are transferring, just do it.\n"
    "3. Do not ask any questions, do not wait for a reply, and do not engage in any further conversation.\n"
    "\n"
    "Never mention that you are transferring to another agent.\n"
    "\n"
    "Example greeting:\n"
    "\"Welcome to Tandrel! Let's get started.\"\n";

// Key of the one executor; it equals the name of the last hand-over entry, which is how that tool
// gets its executor while the others get none.
constexpr const char* serverCommandName = "serverCommand";

// Plain pointers, so the table below is a constant array of literals; every entry gets the same
// parameter schema in makeOrchestratorTools.
struct HandOverTool {
    const char* name;
    const char* description;
};

// Each names the tools of its agent so the model can pick the right one without asking it.
const HandOverTool orchestratorTools[] = {
    {"runSessionAgent",
     "Call this for any user request which is related to session management. Available tools: createSession, openSession, openLastSession, closeSession, saveSession, saveSessionAs, createClickTrack, updateClick, setTempo, getTempo, getSessionProperty, getFileLocations. Send the original user prompt for interpretation and execution."},
    {"runTrackAgent",
     "Call this for any user request which is related to track management. Available tools: getTracks, createTrack, renameTrack, soloTracks, muteTracks, recordEnableTracks, recordSafeEnableTracks, selectTracksByName, setTrackVolume, setTrackPan, deleteTracks, createPlaylist, setTracksFrozen, setTracksShown, setTracksActive, setTracksInputMonitor, setTracksOpen, bounceTrack. Send the original user prompt for interpretation and execution."},
    {"runMidiAgent",
     "Call this for any user request which is related to MIDI management. Available tools: quantizeMidi (currently disabled). Send the original user prompt for interpretation and execution."},
    {"runNavigationAgent",
     "Call this for any user request which is related to navigation management. Available tools: setTimelineStartLocation, setTimelineEndLocation, goToLocation, enablePreRoll, enablePostRoll, setPreRollDuration, setPostRollDuration, setLoop, navigateToSessionStart, navigateToNextRegion, selectSongStartToEnd, createMarker. Send the original user prompt for interpretation and execution."},
    {"runRoutingAgent",
     "Call this for any user request which is related to routing management. Available tools: setSends, setSendLevel, removeSend, setInputForTrack, setOutputForTrack, getInputForTrack, addTracksToFolder, createRoutingFolderFromTracks. Send the original user prompt for interpretation and execution."},
    {"runSoundAgent",
     "Call this for any user request which is related to sound character management using Tandrel track presets (e.g., \"make it warmer\", \"more spacious\", \"brighter\"). Available tools: loadTrackPreset. Send the original user prompt for interpretation and execution."},
    {"runPluginAgent",
     "Call this for any user request which is related to individual plugin management (e.g., \"add a compressor\", \"remove the EQ\", \"use vintage reverb preset\"). Available tools: loadPlugin, removePlugin, setPluginPreset, findFirstFreeInsertSlot. Send the original user prompt for interpretation and execution."},
    {"runTransportAgent",
     "Call this for any user request which is related to transport control (playback, recording, stop). Available tools: getTransportState, startPlayback, stopPlayback, startRecording, stopRecording, setCountOff. Send the original user prompt for interpretation and execution."},
    {"runViewAgent",
     "Call this for any user request which is related to view control and zoom operations. Available tools: zoomIn, zoomOut. Send the original user prompt for interpretation and execution."},
    {"runEditingAgent",
     "Call this for any user request which is related to editing. Make sure that a track and timeline selection are present before running tools. And that current selected track and timeline selection are the same as in user prompt. Available tools: duplicateSelection, repeatSelection, copy, paste, getEditMode, setEditMode, getEditTool, setEditTool, clear, cut, undo, redo. If we have to select track use trackAgent selectTrackByName. If we have to set timeline selection use navigationAgent setStartLocation and setEndLocation to create a selection. Send the original user prompt for interpretation and execution."},
    {"runImportExportAgent",
     "Call this for any user request which is related to import and export. Available tools: exportMix. Send the original user prompt for interpretation and execution."},
    {"runYoxApplicationAgent",
     "Call this for any user request which is related to yox application management. Available tools: muteYox, unmuteYox (both currently disabled). Send the original user prompt for interpretation and execution."},
    {"serverCommand",
     "Call this for any user request which is related to server agent. Send the original user prompt for interpretation and execution."},
};

// Turns the thirteen table entries into tools in table order. Each has the properties prompt and
// rationale, with only prompt required; for example runTrackAgent is given {"type": "object",
// "properties": {prompt, rationale}, "required": ["prompt"]}.
std::vector<AgentTool> makeOrchestratorTools()
{
    // Built anew on each call, so every configuration owns its own vector.
    std::vector<AgentTool> tools;
    for (const auto& tool : orchestratorTools) {
        tools.push_back(AgentTool{
            tool.name,
            tool.description,
            "function",
            toolParameters({{"prompt", stringProperty("The original user prompt to interpret.")},
                            {rationaleName, rationaleProperty()}},
                           {"prompt"}),
        });
    }
    return tools;
}

// The file name and log label come from the row; only the fallback text is this file's own.
AgentInstructionsSource instructionsSourceOf(const AgentConfigRow& row, const char* builtInText)
{
    return AgentInstructionsSource{row.instructionsFile, row.logLabel, builtInText};
}

} // namespace

YoxAgentConfig createOrchestratorAgent(std::shared_ptr<DAWFacade> facade, const ServerToolCallWrapper& wrapServerToolCall)
{
    // Checked before the table and the file are read, so a missing wrapper fails fast with no log
    // line about instructions.
    if (!wrapServerToolCall)
        throw ArgumentError("The main agent needs the maker of the serverCommand executor");
    // Raises ArgumentError if the table holds no row under this name.
    const auto& row = agentConfigRow("yoxAgent");
    // Uses the default settings, so a file over 256 KiB falls back to the built-in text.
    auto instructions = loadAgentInstructions(instructionsSourceOf(row, orchestratorBuiltInInstructions));
    std::map<std::string, ToolExecutor> executors;
    // The facade is moved into the wrapper, which is its only consumer here; the hand-over tools
    // need no facade, because the controller routes them to the sub-agents.
    executors.emplace(serverCommandName, wrapServerToolCall(std::move(facade)));
    // The tools are made fresh for each configuration; the executors map holds exactly one entry,
    // under serverCommand.
    return YoxAgentConfig(row.agentName, row.description, std::move(instructions), makeOrchestratorTools(),
                          std::move(executors));
}

AgentConfig createGreeterAgent()
{
    // The greeter's row has no instance name, and nothing here needs a facade or settings.
    const auto& row = agentConfigRow("tandrelGreeter");
    auto instructions = loadAgentInstructions(instructionsSourceOf(row, greeterBuiltInInstructions));
    // The empty tool list is passed on purpose; the greeter's hand-over tool is added later, when
    // the agents are linked.
    return AgentConfig(row.agentName, row.description, std::move(instructions), {});
}

} // namespace tandrel::tools
