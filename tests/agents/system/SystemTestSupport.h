/*
 * These helpers are shared by the agent system tests. okResult builds a successful result, and
 * countingTool makes executors that count their runs and can wait before answering.
 * SystemEnvironment points the app paths at a temporary home and resets the session-pass
 * singleton. It builds and initializes a YoxAgentSystem on a recording DAW facade, with a memory
 * provider and an integration on top. Every tool execution state is recorded as text.
 */
#pragma once

#include "agents/sessionpass/SessionPassImpl.h"
#include "agents/system/AgentIntegrationImpl.h"
#include "agents/system/YoxAgentSystem.h"
#include "daw/fakes/RecordingDAWFacade.h"

#include "core/async/Delay.h"
#include "core/paths/AppPaths.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tandrel::test {

inline agents::ToolResult okResult(std::string message, Json data = Json::object())
{
    agents::ToolResult result;
    // Every helper result is named "tool", which the outcome expectations in the tests rely on.
    result.toolName = "tool";
    result.success = true;
    result.message = std::move(message);
    result.data = std::move(data);
    return result;
}

// A tool that answers after `wait` (zero: at once) and counts its runs.
inline agents::ToolExecutor countingTool(std::shared_ptr<int> runs, std::chrono::milliseconds wait,
                                         agents::ToolResult answer)
{
    // The captures live in the closure, which may be destroyed while the coroutine is suspended.
    // They are copied into locals so they live in the coroutine frame instead.
    return [runs, wait, answer](Json, std::optional<agents::SessionMemory>) -> QCoro::Task<agents::ToolResult> {
        auto counter = runs;
        auto duration = wait;
        agents::ToolResult result = answer;
        ++*counter;
        if (duration.count() > 0)
            co_await delay(duration);
        co_return result;
    };
}

// An initialized system on a recording facade, its integration, and home in a temporary folder.
class SystemEnvironment {
public:
    SystemEnvironment()
    {
        EXPECT_TRUE(home.isValid());
        AppPaths::setOverrides({.home = home.path().toStdString(), .documents = home.path().toStdString() + "/Documents"});
        // Resetting the singleton keeps state from an earlier environment out of this one.
        agents::SessionPassImpl::resetInstance();
        system.initialize();
        integration.toolExecutionStateStream();
        subscription = integration.toolExecutionStateStream().listen(
            [this](const agents::ToolExecutionState& state) { states.push_back(state.toString()); });
    }

    QTemporaryDir home;
    std::shared_ptr<RecordingDAWFacade> facade = std::make_shared<RecordingDAWFacade>();
    // Members are initialized in declaration order, so the facade exists before the system, and
    // the system and memory exist before the integration built from them.
    agents::YoxAgentSystem system{facade};
    agents::OptimizedSessionMemoryProvider memory{facade};
    agents::AgentIntegrationImpl integration{system, memory};
    std::vector<std::string> states;
    Subscription subscription;
};

} // namespace tandrel::test
