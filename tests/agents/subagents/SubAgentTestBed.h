/*
 * Shared fixture for the sub-agent tests. It builds a real TrackAgent on a WebSocket connector
 * aimed at the fake realtime peer, with a tool executor and track controller made from the system
 * environment and the hook doubles. The constructor resets the base agent's usage sequence and
 * routes LocalCommandTool's tracer to the hook tracer. The destructor undoes that routing and
 * checks that the log never held the secret. Subclasses pass the secret and call makeTrackAgent
 * with their own config and timeout.
 */
#pragma once

#include "SystemTestSupport.h"

#include "agents/orchestrator/OrchestratorAgentRepositoryImpl.h"
#include "agents/subagents/SubAgent.h"
#include "fakerealtime/FakeRealtime.h"
#include "realtime/connector/WebSocketAgentConnector.h"
#include "support/LogCapture.h"
#include "support/agents/AgentHookDoubles.h"
#include "tools/local/LocalCommandTool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace tandrel::test {

// What a sub-agent's tests stand on: the agent system on a recording facade, the fake realtime
// service, the shared executor and a track controller. The secret must never reach the log.
class SubAgentTestBed : public ::testing::Test {
protected:
    // The tracer lambda captures this, so the services are reset in the destructor before the
    // fixture goes.
    explicit SubAgentTestBed(std::string secret) : m_secret(std::move(secret))
    {
        realtime::BaseAgent::resetUsageSequenceNo();
        tools::LocalCommandTool::setServices({.tracer = [this] { return &hooks.tracer; }});
    }
    ~SubAgentTestBed() override
    {
        tools::LocalCommandTool::resetServices();
        // Runs after the test body, so every line logged during the test is checked for the
        // secret.
        EXPECT_FALSE(log.contains(m_secret));
    }

    // The URL callback asks the peer each time it runs. The agent is given this fixture's
    // controller and enricher.
    std::unique_ptr<agents::SubAgent> makeTrackAgent(agents::YoxAgentConfig config,
                                                     std::chrono::milliseconds responseTimeout)
    {
        realtime::BaseAgentSettings settings;
        settings.responseTimeout = responseTimeout;
        agents::SubAgentServices services{env.system, hooks.costs, hooks.sessionPass, hooks.tracer,
                                          &hooks.sessionUsage, [this] { return peer.url(); }, settings};
        return std::make_unique<agents::TrackAgent>(std::move(config),
                                                    std::make_unique<realtime::WebSocketAgentConnector>(), controller,
                                                    std::move(services), enricher);
    }

    SystemEnvironment env;
    LogCapture log;
    fakerealtime::FakeRealtime peer;
    AgentHookDoubles hooks;
    agents::ClearConversationHistoryNotifier notifier;
    agents::OrchestratorAgentRepositoryImpl repository;
    // Built from env, hooks, notifier and repository. Members initialise in declaration order, so
    // these must stay declared above it.
    agents::LegacyToolExecutor executor{env.integration, env.facade, agents::SessionPassImpl::instance(), hooks.tracer,
                                        notifier, repository};
    agents::TrackFunctionCallController controller{executor, hooks.tracer, notifier};
    agents::InstrumentDefaultsPromptEnricher enricher;

private:
    std::string m_secret;
};

} // namespace tandrel::test
