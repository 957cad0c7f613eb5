/*
 * Keeps the registry of agents, the conversation's view of the active agent and its session
 * memory, and the table of tool executors. AgentService holds agents in the order they were given
 * and replaces an agent by name. AgentStateService rebuilds memory through copyWith and re-wraps a
 * local active agent so that it carries the new memory. ToolService looks a tool up by name and
 * refuses the call while a shared busy flag is set. Otherwise it runs the executor and rewrites a
 * successful result, so that its message becomes "Done" and the tool's own message moves to
 * data.thoughts.
 */
#include "agents/system/AgentServices.h"

#include "core/errors/AppError.h"
#include "core/log/LogService.h"
#include "core/log/StackTrace.h"

#include <exception>

namespace tandrel::agents {

namespace {

// agentName stays empty for an unknown tool, because there is no registration to take it from.
ToolResult failure(std::string toolName, std::string message, std::optional<std::string> agentName = std::nullopt)
{
    ToolResult result;
    result.toolName = std::move(toolName);
    result.success = false;
    result.message = std::move(message);
    result.agentName = std::move(agentName);
    return result;
}

// Decides only the LOCAL or REMOTE label of the log line.
bool isLocalKind(const std::string& name)
{
    return name == "startRecording" || name == "stopRecording" || name == "startPlayback" || name == "stopPlayback";
}

// Clears the busy flag however the run ends, a destroyed one too.
struct BusyGuard {
    std::shared_ptr<bool> busy;
    ~BusyGuard() { *busy = false; }
};

} // namespace

// A linear scan over the ordered list: a name already present has its config replaced in place and
// keeps its position, while a new name is appended; registering [A, B, A'] gives [A', B].
void AgentService::registerAgents(const std::vector<AgentConfigPtr>& agents)
{
    for (const auto& agent : agents) {
        LogService::d("Registering agent: " + agent->name());
        bool replaced = false;
        for (auto& [name, config] : m_registry) {
            if (name == agent->name()) {
                config = agent;
                replaced = true;
            }
        }
        if (!replaced)
            m_registry.emplace_back(agent->name(), agent);
    }
}

AgentConfigPtr AgentService::getAgent(const std::string& name) const
{
    // The first match wins; an unknown name gives null, which callers must check.
    for (const auto& [key, config] : m_registry) {
        if (key == name)
            return config;
    }
    return nullptr;
}

std::vector<std::string> AgentService::agentNames() const
{
    std::vector<std::string> names;
    for (const auto& entry : m_registry)
        names.push_back(entry.first);
    return names;
}

// The callback fires on every successful set, including when the current agent is set again.
void AgentService::setActiveAgent(const std::string& name)
{
    auto agent = getAgent(name);
    if (!agent) {
        LogService::e("Agent not found: " + name);
        return;
    }
    m_activeAgent = agent;
    LogService::i("Active agent set to: " + name);
    if (m_onActiveAgentChanged)
        m_onActiveAgentChanged(agent);
}

void AgentStateService::setActiveAgent(AgentConfigPtr config)
{
    // config is dereferenced for the log, so callers must pass a non-null pointer.
    LogService::i("Active agent set to: " + config->name());
    m_activeAgent = std::move(config);
}

// The transfer record is used only for the log; the agent stored is the pointer to, not the
// record's copy.
void AgentStateService::handleTransfer(const AgentTransfer& transfer, AgentConfigPtr to)
{
    LogService::i("Handling transfer from " + transfer.from.name() + " to " + transfer.to.name());
    setActiveAgent(std::move(to));
}

void AgentStateService::addCommand(CommandHistoryEntry entry)
{
    // Copies the whole history, appends the entry, and commits through updateSessionMemory, so the
    // memory callback and the agent re-wrap run for each added command.
    auto history = m_memory.commandHistory;
    history.push_back(std::move(entry));
    SessionMemory next = m_memory.copyWith({.commandHistory = std::move(history)});
    updateSessionMemory(std::move(next));
}

void AgentStateService::updateSessionMemory(SessionMemory memory)
{
    // The callback sees the new memory before the active agent is re-wrapped.
    m_memory = std::move(memory);
    LogService::d("Session memory updated");
    if (m_onMemoryChanged)
        m_onMemoryChanged(m_memory);
    // Only a YoxAgentConfig carries session memory. Because the pointer is to const, it is
    // replaced by a new shared copy rather than changed; other agent kinds are left as they are.
    if (const auto* local = dynamic_cast<const YoxAgentConfig*>(m_activeAgent.get()))
        m_activeAgent = std::make_shared<YoxAgentConfig>(local->copyWith({.sessionMemory = m_memory}));
}

// Held on the heap so that the BusyGuard of a suspended call can share the flag.
ToolService::ToolService() : m_busy(std::make_shared<bool>(false)) {}

void ToolService::registerTool(const std::string& name, const std::string& agentName, ToolExecutor executor)
{
    LogService::d("Registering tool: " + name);
    // Registering a name again overwrites the earlier executor and agent.
    m_tools[name] = Entry{std::move(executor), agentName};
}

std::optional<std::string> ToolService::agentOf(const std::string& name) const
{
    auto it = m_tools.find(name);
    if (it == m_tools.end())
        return std::nullopt;
    return it->second.agentName;
}

QCoro::Task<ToolResult> ToolService::executeTool(ToolCall call, std::optional<SessionMemory> memory)
{
    auto it = m_tools.find(call.name);
    if (it == m_tools.end()) {
        LogService::e("Tool not found: " + call.name);
        ToolResult result = failure(call.name, "Tool not found: " + call.name);
        co_return result;
    }
    // Checked before the flag is set. The flag spans all tools, so a second call during any run
    // fails at once with a please-wait message.
    if (*m_busy) {
        LogService::w("Tool execution attempted while another tool is still executing: \x1b[33m" + call.name + "\x1b[0m");
        ToolResult result = failure(call.name, "Another tool is currently executing. Please wait.");
        co_return result;
    }
    // Copies: a registration made while this tool runs must not pull the executor away.
    ToolExecutor executor = it->second.executor;
    std::string agentName = it->second.agentName;
    *m_busy = true;
    BusyGuard guard{m_busy};
    LogService::i("Executing tool: " + call.name + " (type: " + (isLocalKind(call.name) ? "LOCAL" : "REMOTE") + ")");

    std::optional<ToolResult> outcome;
    std::string errorMessage;
    try {
        // memory is moved into the executor; if this coroutine is destroyed while suspended, the
        // guard still clears the flag.
        ToolResult result = co_await executor(call.arguments, std::move(memory));
        outcome = std::move(result);
    } catch (const std::exception& e) {
        errorMessage = errorText(e);
    } catch (...) {
        errorMessage = errorText(std::current_exception());
    }
    *m_busy = false;
    // The flag was already cleared just above, before the result is shaped; the guard's write at
    // the end leaves it false.
    if (!outcome) {
        LogService::e("Error executing tool: " + call.name, errorMessage, currentStackTrace());
        ToolResult result = failure(call.name, "Error executing tool: " + errorMessage, agentName);
        co_return result;
    }
    if (outcome->success) {
        // Data that is not an object is replaced by an empty one so that thoughts can be added;
        // e.g. success with message "Muted track 2" and data {"track":2} returns message "Done"
        // and data {"track":2,"thoughts":"Muted track 2"}.
        Json data = outcome->data.is_object() ? outcome->data : Json::object();
        data["thoughts"] = outcome->message;
        ToolResult result = outcome->copyWith({.agentName = agentName, .message = std::string("Done"), .data = std::move(data)});
        co_return result;
    }
    // Failures keep their own message and data; only agentName is stamped on.
    ToolResult result = outcome->copyWith({.agentName = agentName});
    co_return result;
}

} // namespace tandrel::agents
