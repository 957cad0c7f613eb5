#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tandrel::tools {

// One of the fourteen agents: the names it goes by and where its instructions come from.
struct AgentConfigRow {
    // Key of the agent registry and of its tool registrations.
    std::string agentName;
    // Name of its configuration in the service container; none for the main agent and the greeter,
    // which the agent system builds itself.
    std::optional<std::string> instanceName;
    std::string instructionsFile;
    std::string logLabel;
    std::string description;
};

// All fourteen: the main agent, the greeter, then the twelve domain agents.
const std::vector<AgentConfigRow>& agentConfigTable();

// The row of that agent; raises ArgumentError for a name the table does not hold.
const AgentConfigRow& agentConfigRow(std::string_view agentName);

} // namespace tandrel::tools
