/*
 * Function-call controller double: it logs agent lifecycle events to `calls` and remembers the
 * agent last passed to onAgentCreated.
 */
#pragma once

#include "agents/runtime/BaseFunctionCallController.h"

#include <string>
#include <vector>

namespace tandrel::test {

// Follows an agent's life as the controller sees it: "created", "connected", "disconnected".
class RecordingFunctionCallController : public agents::BaseFunctionCallController {
public:
    void onAgentCreated(realtime::BaseAgent& created) override
    {
        agent = &created;
        calls.emplace_back("created");
    }
    void onAgentConnected() override { calls.emplace_back("connected"); }
    void onAgentDisconnected(realtime::BaseAgent& disconnected) override
    {
        // The match is by address, so a disconnect of any other agent, or one before any creation,
        // is logged as "disconnected (another agent)".
        calls.emplace_back(&disconnected == agent ? "disconnected" : "disconnected (another agent)");
    }

    realtime::BaseAgent* agent = nullptr;
    std::vector<std::string> calls;
};

} // namespace tandrel::test
