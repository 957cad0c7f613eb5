#pragma once

// A domain agent's configuration built over the real facade and the DAW simulator, with the
// tracer recording and the session snapshot stubbed (it would add its own requests to the log).

#include "FacadeSimTest.h"
#include "tools/common/ToolRow.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"
#include "tools/local/LocalToolTestSupport.h"

#include "agents/records/AgentRecords.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tandrel::test {

class ToolsetSimTest : public FacadeSimTest {
protected:
    static constexpr int kHostReadyCheck = 13;

    void SetUp() override
    {
        FacadeSimTest::SetUp();
        // The configurations read their instruction files from under HOME.
        m_home = qgetenv("HOME");
        qputenv("HOME", env.home.path().toUtf8());
        tools::LocalCommandTool::setServices(
            {.tracer = [this] { return &env.tracer; },
             .sessionPass = {},
             .snapshot = [](std::shared_ptr<DAWFacade>) -> QCoro::Task<agents::SessionState> {
                 co_return agents::SessionState{};
             }});
    }

    std::shared_ptr<DAWFacade> borrowed() { return std::shared_ptr<DAWFacade>(std::shared_ptr<DAWFacade>(), &facade); }

    void TearDown() override
    {
        qputenv("HOME", m_home);
        FacadeSimTest::TearDown();
    }

    // Runs the configuration's executor of the tool, as the tool registry would; remembers what
    // the DAW was asked from here on.
    agents::ToolResult call(const agents::YoxAgentConfig& config, const std::string& tool, Json arguments)
    {
        m_requestsBefore = sim().requestLog().size();
        m_scriptsBefore = sim().scriptLog().size();
        m_tracerBefore = env.tracer.calls.size();
        const auto& executors = config.toolExecutors();
        const auto executor = executors.find(tool);
        if (executor == executors.end()) {
            ADD_FAILURE() << "no executor for " << tool;
            return {};
        }
        return run(executor->second(std::move(arguments), std::nullopt));
    }

    // The command classes the tool had traced, without the readiness check.
    std::vector<std::string> tracedCommands() const
    {
        std::vector<std::string> names;
        for (std::size_t i = m_tracerBefore; i < env.tracer.calls.size(); ++i) {
            const auto& call = env.tracer.calls[i];
            const std::string prefix = "commandStarted ";
            if (call.rfind(prefix, 0) == 0 && call != prefix + "IsHostReadyCommand")
                names.push_back(call.substr(prefix.size()));
        }
        return names;
    }

    // What reached the DAW since the last call besides the readiness check: the request ids
    // and the script names, in order.
    std::vector<std::string> dawCalls()
    {
        std::vector<std::string> calls;
        const auto requests = sim().requestLog();
        for (std::size_t i = m_requestsBefore; i < requests.size(); ++i)
            if (requests[i].commandId != kHostReadyCheck)
                calls.push_back("request " + std::to_string(requests[i].commandId));
        const auto scripts = sim().scriptLog();
        for (std::size_t i = m_scriptsBefore; i < scripts.size(); ++i)
            calls.push_back("script " + scripts[i].name);
        return calls;
    }

    // The tool's answer and what it did, against what the row expects.
    void expectRow(const ToolRow& row, const agents::ToolResult& result)
    {
        expectRowOutcome(row, result, tracedCommands(), dawCalls());
    }

    // The simulator's whole state.
    Json fullState() { return Json::parse(sim().stateJson()); }

    LocalToolEnvironment env;
    LogCapture log;

private:
    QByteArray m_home;
    std::size_t m_requestsBefore = 0;
    std::size_t m_scriptsBefore = 0;
    std::size_t m_tracerBefore = 0;
};

} // namespace tandrel::test
