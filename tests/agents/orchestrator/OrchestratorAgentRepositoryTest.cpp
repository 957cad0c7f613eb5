/*
 * Tests that OrchestratorAgentRepositoryImpl keeps its four streams apart (agent modality, user
 * messages, orchestrator state and system messages) and delivers each event only to listeners
 * present when it is sent. Events sent before any listener exists are dropped, and a new listener
 * is not handed them later.
 */
#include "agents/orchestrator/OrchestratorAgentRepositoryImpl.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tandrel::agents {
namespace {

TEST(OrchestratorAgentRepository, EachOperationFeedsItsOwnStreamAndNothingIsReplayed)
{
    OrchestratorAgentRepositoryImpl repository;
    // Sent before anyone listens: lost, as nothing is kept.
    repository.sendMessage("too early");
    repository.setAgentModality(AgentModality::voice);
    // Events are flushed here so that the early modality and message have a chance to be delivered
    // before anyone listens.
    test::processEvents();

    std::vector<AgentModality> modalities;
    std::vector<std::string> userMessages;
    std::vector<OrchestratorAgentState> states;
    std::vector<std::string> systemMessages;
    // The four subscriptions are kept in locals so that they stay alive until the end of the test.
    auto a = repository.agentModalityStream().listen([&](const AgentModality& m) { modalities.push_back(m); });
    auto b = repository.userMessageStream().listen([&](const std::string& t) { userMessages.push_back(t); });
    auto c = repository.orchestratorAgentStateStream().listen([&](const OrchestratorAgentState& s) { states.push_back(s); });
    auto d = repository.systemMessageStream().listen([&](const std::string& t) { systemMessages.push_back(t); });

    repository.setAgentModality(AgentModality::text);
    repository.sendMessage("mute the drums");
    repository.onOrchestratorAgentStateChanged(OrchestratorAgentState::runningSubAgent);
    repository.onOrchestratorAgentStateChanged(OrchestratorAgentState::idle);
    repository.sendSystemMessage("track agent finished");
    ASSERT_TRUE(test::waitUntil([&] { return !modalities.empty() && !userMessages.empty() && states.size() == 2 && !systemMessages.empty(); }));
    // After waiting for the expected events, the queue is flushed once more, so that a late
    // duplicate or replay would reach the vectors and fail the exact comparisons below.
    test::processEvents();

    // Only text appears, not the earlier voice, which shows the stream keeps no last value for a
    // new listener.
    EXPECT_EQ(modalities, std::vector<AgentModality>{AgentModality::text});
    EXPECT_EQ(userMessages, std::vector<std::string>{"mute the drums"});
    EXPECT_EQ(states, (std::vector<OrchestratorAgentState>{OrchestratorAgentState::runningSubAgent, OrchestratorAgentState::idle}));
    EXPECT_EQ(systemMessages, std::vector<std::string>{"track agent finished"});
}

} // namespace
} // namespace tandrel::agents
