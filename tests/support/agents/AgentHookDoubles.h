#pragma once

#include "support/agents/FakeSessionUsage.h"
#include "support/agents/RecordingAgentTracer.h"
#include "support/agents/RecordingCostsRepository.h"
#include "support/agents/RecordingFunctionCallController.h"
#include "support/agents/RecordingSessionPass.h"

namespace tandrel::test {

// One of each hook an agent is built with, for tests that build agents.
struct AgentHookDoubles {
    RecordingFunctionCallController controller;
    RecordingCostsRepository costs;
    RecordingSessionPass sessionPass;
    RecordingAgentTracer tracer;
    FakeSessionUsage sessionUsage;
};

} // namespace tandrel::test
