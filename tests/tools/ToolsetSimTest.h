#pragma once

// What the domain toolsets' tests share: a domain agent's configuration built over the facade on
// the DAW simulator, its executors called as the registry calls them, and views of what reached
// the simulator.

#include "FacadeSimTest.h"
#include "FixedSessionFolder.h"
#include "local/LocalToolTestSupport.h"
#include "tools/common/ToolRow.h"

#include "agents/records/AgentRecords.h"
#include "protools/ptsl/CommandId.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tandrel::test {

class ToolsetSimTest : public FacadeSimTest {
public:
    // Table rows look at the session through these.
    using FacadeSimTest::model;
    using FacadeSimTest::modelTrack;
    using FacadeSimTest::filesRoot;

    using ConfigMaker = std::function<agents::YoxAgentConfig(std::shared_ptr<DAWFacade>)>;

protected:
    explicit ToolsetSimTest(ConfigMaker maker)
        : m_maker(std::move(maker))
    {
    }

    void SetUp() override
    {
        FacadeSimTest::SetUp();
        createSession("Toolset Song");
        // The snapshot after each call would add its own queries to the request log; the
        // executor's bookkeeping has its own tests.
        tools::LocalCommandTool::setServices(
            {.tracer = [this] { return &env.tracer; },
             .snapshot = [](std::shared_ptr<DAWFacade>) -> QCoro::Task<agents::SessionState> { co_return {}; }});
        // The preset library the track presets are looked up in, empty.
        std::filesystem::create_directories(env.home.path().toStdString()
                                            + "/Documents/Pro Tools/Track Presets/Tandrel");
        // Its own facade: new sessions need a session folder from the settings.
        toolFacade = std::make_shared<ProToolsFacade>(std::make_shared<FixedSessionFolder>(filesRoot() + "/Sessions"));
        config = std::make_unique<agents::YoxAgentConfig>(m_maker(toolFacade));
    }

public:
    // Calls the tool's executor as the registry does; fails the test when there is none.
    agents::ToolResult call(const std::string& tool, Json arguments)
    {
        const auto& executors = config->toolExecutors();
        const auto found = executors.find(tool);
        if (found == executors.end()) {
            ADD_FAILURE() << "no executor for " << tool;
            return {};
        }
        env.tracer.calls.clear();
        m_requestsBefore = sim().requestLog().size();
        m_scriptsBefore = sim().scriptLog().size();
        return run(found->second(std::move(arguments), std::nullopt));
    }

    // The commands the call ran through the factory, in order, without the readiness check.
    std::vector<std::string> commandsRun() const
    {
        std::vector<std::string> commands;
        const std::string prefix = "commandStarted ";
        for (const auto& entry : env.tracer.calls)
            if (entry.rfind(prefix, 0) == 0 && entry != prefix + "IsHostReadyCommand")
                commands.push_back(entry.substr(prefix.size()));
        return commands;
    }

    // The simulator's whole state: "tracks" (the track model), "session" and so on.
    Json state() { return Json::parse(sim().stateJson()); }
    Json openSession() { return state().at("session").at("open"); }

    // The PTSL requests of the last call, by command id, without the readiness check.
    std::vector<int> requestsOfLastCall()
    {
        std::vector<int> ids;
        const auto log = sim().requestLog();
        for (std::size_t i = m_requestsBefore; i < log.size(); ++i)
            if (log[i].commandId != ptsl::commandNumber(ptsl::CommandId::HostReadyCheck))
                ids.push_back(log[i].commandId);
        return ids;
    }
    std::vector<std::string> bodiesOfLastCall(ptsl::CommandId id)
    {
        std::vector<std::string> bodies;
        const auto log = sim().requestLog();
        for (std::size_t i = m_requestsBefore; i < log.size(); ++i)
            if (log[i].commandId == ptsl::commandNumber(id))
                bodies.push_back(log[i].body);
        return bodies;
    }
    // The scripts the last call ran, by name.
    std::vector<std::string> scriptsOfLastCall()
    {
        std::vector<std::string> names;
        const auto log = sim().scriptLog();
        for (std::size_t i = m_scriptsBefore; i < log.size(); ++i)
            names.push_back(log[i].name);
        return names;
    }
    std::vector<std::vector<std::string>> scriptArgumentsOfLastCall(const std::string& name)
    {
        std::vector<std::vector<std::string>> runs;
        const auto log = sim().scriptLog();
        for (std::size_t i = m_scriptsBefore; i < log.size(); ++i)
            if (log[i].name == name)
                runs.push_back(log[i].args);
        return runs;
    }
    // Everything the last call sent to Pro Tools: PTSL requests and scripts.
    std::size_t requestCountOfLastCall() { return requestsOfLastCall().size() + scriptsOfLastCall().size(); }

    // What reached the DAW in the last call besides the readiness check: the request ids, then
    // the script names.
    std::vector<std::string> dawCallsOfLastCall()
    {
        std::vector<std::string> calls;
        for (const int request : requestsOfLastCall())
            calls.push_back("request " + std::to_string(request));
        for (const auto& script : scriptsOfLastCall())
            calls.push_back("script " + script);
        return calls;
    }

    // The tool's answer and what it did, against what the row expects.
    void expectRow(const ToolRow& row, const agents::ToolResult& result)
    {
        expectRowOutcome(row, result, commandsRun(), dawCallsOfLastCall());
    }

    // Each row in turn on the session as the previous rows left it: its preparation, the call,
    // the checks.
    void runRows(const std::vector<ToolRow>& rows)
    {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.label);
            row.before();
            const auto result = call(row.tool, row.arguments);
            expectRow(row, result);
            row.after();
        }
    }

    static int id(ptsl::CommandId command) { return ptsl::commandNumber(command); }

    LocalToolEnvironment env;
    std::shared_ptr<ProToolsFacade> toolFacade;
    std::unique_ptr<agents::YoxAgentConfig> config;

private:
    ConfigMaker m_maker;
    std::size_t m_requestsBefore = 0;
    std::size_t m_scriptsBefore = 0;
};

} // namespace tandrel::test
