#pragma once

#include "agents/records/AgentRecords.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tandrel::agents {

// The agents of the voice conversation keep their concrete kind: a local-tool agent must stay
// one through every copy, or it loses its executors.
using AgentConfigPtr = std::shared_ptr<const AgentConfig>;
// Name to configuration, in the order the agents were given.
using AgentConfigMap = std::vector<std::pair<std::string, AgentConfigPtr>>;

class AgentUtils {
public:
    // Each agent hands over to the next one of the list; the last to nobody.
    static AgentConfigMap setupAgentTransferChain(const std::vector<AgentConfigPtr>& agents);
    // Adds the hand-over tool to every agent that has somebody to hand over to, and keeps only
    // the name and description of those downstream agents.
    static AgentConfigMap injectTransferTools(const std::vector<AgentConfigPtr>& agents);

    // The hand-over tool listing these agents.
    static AgentTool transferTool(const std::vector<AgentConfig>& downstreamAgents);
    // A copy of the same kind with these changes.
    static AgentConfigPtr copyWith(const AgentConfigPtr& config, AgentConfig::Changes changes);
    static std::vector<AgentConfigPtr> values(const AgentConfigMap& map);
};

} // namespace tandrel::agents
