/*
 * Builds the agent list for the voice conversation: each agent is chained to the next, the
 * hand-over tool is added, and agents are copied without losing their concrete kind.
 * injectTransferTools reads the downstream lists, so it adds the hand-over tool only to agents
 * that already have a successor, such as those setupAgentTransferChain produced. Both return
 * name–configuration pairs in input order, and values turns such a list back into pointers.
 */
#include "agents/system/AgentUtils.h"

#include "core/log/LogService.h"

namespace tandrel::agents {

// A YoxAgentConfig receives only the tools and downstreamAgents of changes, so any other field is
// ignored for that kind; other agents get every change on a plain AgentConfig.
AgentConfigPtr AgentUtils::copyWith(const AgentConfigPtr& config, AgentConfig::Changes changes)
{
    if (const auto* local = dynamic_cast<const YoxAgentConfig*>(config.get()))
        return std::make_shared<YoxAgentConfig>(
            local->copyWith({.tools = std::move(changes.tools), .downstreamAgents = std::move(changes.downstreamAgents)}));
    return std::make_shared<AgentConfig>(config->copyWith(std::move(changes)));
}

std::vector<AgentConfigPtr> AgentUtils::values(const AgentConfigMap& map)
{
    std::vector<AgentConfigPtr> out;
    out.reserve(map.size());
    for (const auto& [name, config] : map)
        out.push_back(config);
    return out;
}

AgentConfigMap AgentUtils::setupAgentTransferChain(const std::vector<AgentConfigPtr>& agents)
{
    AgentConfigMap out;
    // With fewer than two agents nobody can hand over, so the agents are returned unchanged, with
    // whatever downstream lists they already had.
    if (agents.size() < 2) {
        LogService::w("Not enough agents to set up transfer chain");
        for (const auto& agent : agents)
            out.emplace_back(agent->name(), agent);
        return out;
    }
    for (std::size_t i = 0; i < agents.size(); ++i) {
        const auto& agent = agents[i];
        std::vector<AgentConfig> downstream;
        if (i + 1 < agents.size()) {
            // Stores a value copy of the successor; for [A, B, C], A gets [B], B gets [C] and C
            // gets an empty list.
            downstream.push_back(*agents[i + 1]);
            LogService::d("Set " + agent->name() + " to transfer to " + agents[i + 1]->name());
        } else {
            LogService::d(agent->name() + " has no downstream agents");
        }
        out.emplace_back(agent->name(), copyWith(agent, {.downstreamAgents = std::move(downstream)}));
    }
    return out;
}

AgentTool AgentUtils::transferTool(const std::vector<AgentConfig>& downstreamAgents)
{
    // Ten spaces lead each line of the description text.
    const std::string pad(10, ' ');
    std::string description = pad + "Triggers a transfer of the user to a more specialized agent. \n" + pad +
                              "Only call this function if one of the available agents is appropriate. Don't "
                              "transfer to your own agent type.\n" +
                              pad + "\n" + pad + "Available Agents:\n" + pad;
    Json names = Json::array();
    // Each agent is listed on its own line, and the same names form the enum of destination_agent,
    // so the schema admits only downstream agents.
    for (std::size_t i = 0; i < downstreamAgents.size(); ++i) {
        if (i > 0)
            description += "\n";
        description += "- " + downstreamAgents[i].name() + ": " + downstreamAgents[i].description();
        names.push_back(downstreamAgents[i].name());
    }
    description += "\n" + pad;

    Json properties = Json::object();
    properties["rationale_for_transfer"] = {{"type", "string"},
                                            {"description", "The reasoning why this transfer is needed."}};
    properties["conversation_context"] = {
        {"type", "string"},
        {"description", "Relevant context from the conversation that will help the recipient perform the correct action."}};
    properties["destination_agent"] = {
        {"type", "string"},
        {"description", "The more specialized destination_agent that should handle the user's intended request."},
        {"enum", names}};
    Json parameters = Json::object();
    parameters["type"] = "object";
    parameters["properties"] = std::move(properties);
    // The schema marks all three arguments as required, while handover enforces only
    // destination_agent.
    parameters["required"] = Json::array({"rationale_for_transfer", "conversation_context", "destination_agent"});

    AgentTool tool;
    tool.name = "transferAgents";
    tool.description = std::move(description);
    tool.parameters = std::move(parameters);
    return tool;
}

AgentConfigMap AgentUtils::injectTransferTools(const std::vector<AgentConfigPtr>& agents)
{
    LogService::d("Injecting transfer tools into " + std::to_string(agents.size()) + " agents");
    AgentConfigMap out;
    for (const auto& agent : agents) {
        std::vector<AgentTool> tools = agent->tools();
        // An agent with no downstream list gets no hand-over tool but is still copied and
        // returned.
        if (!agent->downstreamAgents().empty()) {
            tools.push_back(transferTool(agent->downstreamAgents()));
            LogService::d("Added transfer tool to agent: " + agent->name());
        }
        // The hand-over only needs to know whom it may name.
        std::vector<AgentConfig> light;
        for (const auto& downstream : agent->downstreamAgents())
            light.emplace_back(downstream.name(), downstream.description(), std::string(), std::vector<AgentTool>{});
        out.emplace_back(agent->name(), copyWith(agent, {.tools = std::move(tools), .downstreamAgents = std::move(light)}));
    }
    return out;
}

} // namespace tandrel::agents
