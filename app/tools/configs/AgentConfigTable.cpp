/*
 * Holds the fixed list of agent configurations, one row per agent. Each row has the agent's name,
 * an optional second name (unset for the Yox agent and the greeter), its instruction file, a label
 * and a one-line description. agentConfigTable builds the list once and hands out a reference to
 * it. agentConfigRow finds a row by its first column and throws when none matches.
 */
#include "AgentConfigTable.h"

#include "core/errors/AppError.h"

namespace tandrel::tools {

// A function-local static is built on the first call, with thread-safe initialization since C++11,
// and lives until the program exits. The references both functions return therefore never dangle.
const std::vector<AgentConfigRow>& agentConfigTable()
{
    // The labels differ in form between agents on purpose: they are the log texts as users know them.
    static const std::vector<AgentConfigRow> table{
        {"yoxAgent", std::nullopt, "YoxAgentInstructions.txt", "YoxAgent",
         "Expert Pro Tools assistant for digital audio workstation operations"},
        {"tandrelGreeter", std::nullopt, "GreeterAgentInstructions.txt", "GreeterAgent",
         "A concise greeter agent that welcomes users to Tandrel and immediately transfers them to the main "
         "assistant."},
        {"tandrelSessionManager", "session_agent", "SessionAgentInstructions.txt", "SessionAgent",
         "A concise session manager"},
        {"tandrelTrackManager", "track_agent", "TrackAgentInstructions.txt", "TrackAgent",
         "A track management agent for creating, editing and controlling tracks"},
        {"tandrelMidiManager", "midi_agent", "MidiAgentInstructions.txt", "MidiAgent",
         "A MIDI management agent for MIDI operations"},
        {"tandrelNavigationManager", "navigation_agent", "NavigationAgentInstructions.txt", "Navigation agent",
         "A navigation agent for timeline and session navigation"},
        {"tandrelRoutingManager", "routing_agent", "RoutingAgentInstructions.txt", "Routing agent",
         "A routing management agent for sends, inputs, outputs and track organization"},
        {"tandrelSoundManager", "sound_agent", "SoundAgentInstructions.txt", "SoundAgent",
         "A sound character management agent for applying Tandrel track presets"},
        {"tandrelPluginManager", "plugin_agent", "PluginAgentInstructions.txt", "PluginAgent",
         "A plugin management agent for adding, removing, and configuring ProTools plugins"},
        {"tandrelTransportManager", "transport_agent", "TransportAgentInstructions.txt", "TransportAgent",
         "A transport control agent for playback and recording"},
        {"tandrelViewManager", "view_agent", "ViewAgentInstructions.txt", "View agent",
         "A view agent for changing views and zoom level"},
        {"tandrelEditingManager", "editing_agent", "EditingAgentInstructions.txt", "Editing agent",
         "An editing agent for duplicating and repeating selections"},
        {"tandrelImportExportManager", "import_export_agent", "ImportExportAgentInstructions.txt",
         "ImportExport agent", "An import and export agent for exporting mix"},
        {"tandrelApplicationManager", "yoxapplication_agent", "YoxApplicationAgentInstructions.txt",
         "YoxApplicationAgent", "An application control agent for Yox application functions"},
    };
    return table;
}

// An exact, case-sensitive linear match on the first column. Every name in the table is distinct,
// so at most one row can match. A misspelled name such as "tandrelTrackmanager" raises
// ArgumentError rather than falling back to a default row.
const AgentConfigRow& agentConfigRow(std::string_view agentName)
{
    for (const auto& row : agentConfigTable())
        if (row.agentName == agentName)
            return row;
    throw ArgumentError("No agent configuration named " + std::string(agentName));
}

} // namespace tandrel::tools
