#pragma once

#include "agents/records/AgentRecords.h"

#include <functional>
#include <memory>

namespace tandrel {
class DAWFacade;
}

namespace tandrel::tools {

// Makes the executor of the "serverCommand" tool for a facade. The server-command road provides
// it; the configuration only needs its shape, so it is handed in by whoever builds the agents.
using ServerToolCallWrapper = std::function<agents::ToolExecutor(std::shared_ptr<DAWFacade> facade)>;

// The main agent the orchestrator speaks as: one hand-over tool per domain agent plus
// "serverCommand", whose executor is the only one (the hand-over tools are routed to the
// sub-agents by the orchestrator's function-call controller). Raises ArgumentError without a
// wrapper.
agents::YoxAgentConfig createOrchestratorAgent(std::shared_ptr<DAWFacade> facade,
                                               const ServerToolCallWrapper& wrapServerToolCall);

// The greeter, without tools: the agent system adds its hand-over tool when it links the agents.
agents::AgentConfig createGreeterAgent();

} // namespace tandrel::tools
