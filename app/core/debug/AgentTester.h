#pragma once

#include "core/json/Json.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace tandrel {

// Records of the agent tester that carry nothing yet.
struct AgentTestFlow {
    bool operator==(const AgentTestFlow&) const = default;
};
struct AgentTestFlowResults {
    bool operator==(const AgentTestFlowResults&) const = default;
};
struct AgentTestIterationStats {
    bool operator==(const AgentTestIterationStats&) const = default;
};
struct AgentTestResult {
    bool operator==(const AgentTestResult&) const = default;
};

// The tester's statistics; durations are written to JSON in milliseconds.
struct AgentTestStats {
    double iterationProgress = 0;
    std::int64_t totalIterations = 0;
    std::int64_t currentIteration = 0;
    std::chrono::milliseconds timeUntilNextIteration{0};
    std::vector<AgentTestIterationStats> currentIterationStats;
    std::chrono::milliseconds totalElapsedTime{0};
    std::int64_t totalPassedCommands = 0;
    std::int64_t totalFailedCommands = 0;
    std::int64_t totalCommands = 0;

    bool operator==(const AgentTestStats&) const = default;
    Json toJson() const;
    std::string toString() const;
};

class AgentTesterRepository {
public:
    virtual ~AgentTesterRepository() = default;
    // Nothing runs yet, so there is nothing to stop: it completes at once.
    virtual QCoro::Task<void> close() { co_return; }
};

// Present without runs: it makes its three subjects (flow, statistics, results) and keeps none.
class AgentTesterRepositoryImpl : public AgentTesterRepository {
public:
    AgentTesterRepositoryImpl();
};

} // namespace tandrel
