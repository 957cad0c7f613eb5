#pragma once

#include "agents/records/AgentRecords.h"
#include "agents/system/AgentUtils.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tandrel::agents {

// The agents of the voice conversation and which one speaks.
class AgentService {
public:
    void registerAgents(const std::vector<AgentConfigPtr>& agents);
    AgentConfigPtr getAgent(const std::string& name) const;
    // An unknown name is logged and changes nothing.
    void setActiveAgent(const std::string& name);
    AgentConfigPtr activeAgent() const { return m_activeAgent; }
    std::vector<std::string> agentNames() const;
    void setOnActiveAgentChanged(std::function<void(const AgentConfigPtr&)> callback)
    {
        m_onActiveAgentChanged = std::move(callback);
    }

private:
    AgentConfigMap m_registry;
    AgentConfigPtr m_activeAgent;
    std::function<void(const AgentConfigPtr&)> m_onActiveAgentChanged;
};

// The active agent as the conversation sees it, and the memory handed to tools.
class AgentStateService {
public:
    void setActiveAgent(AgentConfigPtr config);
    void handleTransfer(const AgentTransfer& transfer, AgentConfigPtr to);
    void addCommand(CommandHistoryEntry entry);
    void updateSessionMemory(SessionMemory memory);

    AgentConfigPtr activeAgent() const { return m_activeAgent; }
    const SessionMemory& sessionMemory() const { return m_memory; }
    void setOnMemoryChanged(std::function<void(const SessionMemory&)> callback) { m_onMemoryChanged = std::move(callback); }

private:
    AgentConfigPtr m_activeAgent;
    SessionMemory m_memory;
    std::function<void(const SessionMemory&)> m_onMemoryChanged;
};

// Every agent's tools by name. Runs one at a time for the whole process: a call that comes while
// another runs is refused, not queued, since the DAW must not see two commands interleave.
class ToolService {
public:
    ToolService();

    void registerTool(const std::string& name, const std::string& agentName, ToolExecutor executor);
    // Never raises.
    QCoro::Task<ToolResult> executeTool(ToolCall call, std::optional<SessionMemory> memory);

    bool isBusy() const { return *m_busy; }
    bool hasTool(const std::string& name) const { return m_tools.count(name) != 0; }
    std::optional<std::string> agentOf(const std::string& name) const;

private:
    struct Entry {
        ToolExecutor executor;
        std::string agentName;
    };
    std::map<std::string, Entry> m_tools;
    // Shared with the running call, so a run that is dropped still lets go of it.
    std::shared_ptr<bool> m_busy;
};

} // namespace tandrel::agents
