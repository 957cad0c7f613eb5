#pragma once

#include "agents/runtime/AgentTracer.h"

#include <string>
#include <vector>

namespace tandrel::test {

// Every trace call as one line: "started <type>", "completed <type> <session>",
// "update <type> <instructions>".
class RecordingAgentTracer : public agents::AgentTracer {
public:
    void onAgentCreationStarted(const std::string& agentType) override { calls.push_back("started " + agentType); }
    void onAgentCreationCompleted(const std::string& agentType, const std::string& realtimeSessionId) override
    {
        calls.push_back("completed " + agentType + " " + realtimeSessionId);
    }
    void onAgentUpdateSent(const std::string& agentType, const std::string& instructions) override
    {
        calls.push_back("update " + agentType + " " + instructions);
    }

    std::vector<std::string> calls;
};

} // namespace tandrel::test
