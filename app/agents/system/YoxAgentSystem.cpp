/*
 * Assembles the agent set once and wires up the registries that every conversation shares.
 * initialize builds the greeter and the orchestrator configuration, links them with a transfer
 * chain and injects transfer tools. It then registers the result with the agent service and makes
 * the tool-injected greeter active. After that it registers the standard tools and the executors
 * of the first YoxAgentConfig it finds, and connects the agent service to the state service
 * through callbacks, so a change of active agent reaches the state service. The tool bodies here
 * catch exceptions and return them as failed ToolResults, so a tool call ends with a result
 * instead of an exception.
 */
#include "agents/system/YoxAgentSystem.h"

#include "agents/servercommand/TandrelApiServiceTool.h"
#include "tools/configs/OrchestratorAgentConfig.h"

#include "core/errors/AppError.h"
#include "core/log/LogService.h"
#include "core/log/StackTrace.h"

#include <chrono>

namespace tandrel::agents {

namespace {

// Joins with a comma and a space: {"a","b"} gives "a, b", and an empty list gives an empty string.
std::string joinNames(const std::vector<std::string>& names)
{
    std::string out;
    for (const auto& name : names) {
        if (!out.empty())
            out += ", ";
        out += name;
    }
    return out;
}

std::vector<std::string> namesOf(const std::vector<AgentConfigPtr>& agents)
{
    std::vector<std::string> names;
    for (const auto& agent : agents)
        names.push_back(agent->name());
    return names;
}

// A non-object argument set, a missing key and a non-string value all give nullopt, so {"style":
// 5} counts as absent.
std::optional<std::string> optionalText(const Json& arguments, const char* key)
{
    if (!arguments.is_object())
        return std::nullopt;
    auto it = arguments.find(key);
    if (it == arguments.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

ToolResult makeResult(bool success, std::string message, Json data)
{
    ToolResult result;
    result.success = success;
    result.message = std::move(message);
    result.data = std::move(data);
    return result;
}

} // namespace

YoxAgentSystem::YoxAgentSystem(std::shared_ptr<DAWFacade> facade) : m_facade(std::move(facade)) {}

void YoxAgentSystem::initialize()
{
    // m_initialized is set only at the end of a successful run, so this early return covers
    // completed initializations only.
    if (m_initialized) {
        LogService::i("Tandrel agent system already initialized, skipping");
        return;
    }
    try {
        LogService::i("Initializing Tandrel agent system");
        auto greeter = std::make_shared<AgentConfig>(tools::createGreeterAgent());
        auto main = std::make_shared<YoxAgentConfig>(tools::createOrchestratorAgent(m_facade, wrapServerToolCall));
        std::vector<AgentConfigPtr> initial{greeter, main};
        LogService::i("Initial agents: " + joinNames(namesOf(initial)));

        // Each step works on the result of the one before: the chain links the agents, then
        // transfer tools are injected into the linked set. The logs show the names after each
        // step.
        auto chained = AgentUtils::setupAgentTransferChain(initial);
        LogService::i("Agents with transfer chain: " + joinNames(namesOf(AgentUtils::values(chained))));
        auto withTools = AgentUtils::injectTransferTools(AgentUtils::values(chained));
        LogService::i("Agents with tools: " + joinNames(namesOf(AgentUtils::values(withTools))));

        // Keeps m_agents from being replaced once it has been assigned.
        if (m_agentsSet)
            throw StateError("The agents are already set");
        m_agents = AgentUtils::values(withTools);
        m_agentsSet = true;
        LogService::i("Final agents: " + joinNames(namesOf(m_agents)));
        // Collects the greeter's tool names only for the log line, matching by name in the final
        // list.
        std::vector<std::string> greeterTools;
        for (const auto& agent : m_agents) {
            if (agent->name() == greeter->name()) {
                for (const auto& tool : agent->tools())
                    greeterTools.push_back(tool.name);
            }
        }
        LogService::i("Greeter agent tools: " + joinNames(greeterTools));

        m_agentService.registerAgents(m_agents);
        LogService::i("Agents registered with agent service");

        // The greeter is looked up by name in the tool-injected map instead of reusing the
        // original object, so the active agent is the version that carries the injected tools. If
        // it is absent, initialization aborts.
        AgentConfigPtr updatedGreeter;
        for (const auto& [name, config] : withTools) {
            if (name == greeter->name())
                updatedGreeter = config;
        }
        if (!updatedGreeter) {
            LogService::e("Updated greeter agent not found in map");
            throw StateError("Updated greeter agent not found");
        }
        // Both services are set directly here, because the callback that forwards active-agent
        // changes is only connected further down.
        m_agentService.setActiveAgent(updatedGreeter->name());
        m_agentStateService.setActiveAgent(updatedGreeter);
        LogService::i("Active agent set to: " + updatedGreeter->name());

        registerStandardTools();
        // Only the first agent that is a YoxAgentConfig gets its executors registered. Without
        // one, initialization still completes, with an error log.
        const YoxAgentConfig* mainAgent = nullptr;
        for (const auto& agent : m_agents) {
            if (!mainAgent)
                mainAgent = dynamic_cast<const YoxAgentConfig*>(agent.get());
        }
        if (mainAgent)
            registerAgentTools(*mainAgent);
        else
            LogService::e("YoxAgent not found");

        // From here on, every active-agent change in the agent service is copied into the state
        // service.
        m_agentService.setOnActiveAgentChanged(
            [this](const AgentConfigPtr& config) { m_agentStateService.setActiveAgent(config); });
        // On each memory change the active agent is set again under its own name, but only when it
        // is a YoxAgentConfig; the greeter is left as it is.
        m_agentStateService.setOnMemoryChanged([this](const SessionMemory&) {
            auto active = m_agentService.activeAgent();
            if (dynamic_cast<const YoxAgentConfig*>(active.get()))
                m_agentService.setActiveAgent(active->name());
        });
        m_initialized = true;
        LogService::i("Tandrel agent system initialized successfully");
    } catch (const std::exception& e) {
        // Any failure is logged with a stack trace and rethrown, which leaves m_initialized false.
        LogService::e("Failed to initialize Tandrel agent system", errorText(e), currentStackTrace());
        throw;
    }
}

void YoxAgentSystem::registerAgentTools(const YoxAgentConfig& config)
{
    // Each executor is registered under its tool name, with the configuration's name as its owner.
    for (const auto& [toolName, executor] : config.toolExecutors()) {
        LogService::d("Registering tool: " + toolName);
        // The wrapper turns what the configured executor raises into a failed result.
        ToolExecutor wrapped = [this, toolName = toolName, executor = executor](
                                   Json arguments, std::optional<SessionMemory> memory) -> QCoro::Task<ToolResult> {
            // Copies before the first suspension: the lambda object may be gone once it resumes.
            std::string name = toolName;
            ToolExecutor inner = executor;
            // A memory passed by the caller is used as it is. Without one, the tool gets the state
            // service's current session memory.
            std::optional<SessionMemory> given = memory ? std::move(memory) : std::optional<SessionMemory>(m_agentStateService.sessionMemory());
            std::string error;
            try {
                ToolResult result = co_await inner(std::move(arguments), std::move(given));
                co_return result;
            } catch (const std::exception& e) {
                error = errorText(e);
            } catch (...) {
                error = errorText(std::current_exception());
            }
            // Reached only from the handlers. Errors of any type, including ones not derived from
            // std::exception, become a failed result whose data is an empty object.
            LogService::e("Error executing tool: " + name, error);
            ToolResult failed = makeResult(false, "Error executing tool: " + error, Json::object());
            co_return failed;
        };
        m_toolService.registerTool(toolName, config.name(), std::move(wrapped));
    }
}

QCoro::Task<ToolResult> YoxAgentSystem::greetUser(Json arguments)
{
    try {
        // A missing or non-string style falls back to "default". Unknown values such as "casual"
        // also get the plain greeting.
        std::string style = optionalText(arguments, "style").value_or("default");
        std::string greeting;
        if (style == "formal")
            greeting = "Welcome to Tandrel. I am your audio production assistant.";
        else if (style == "enthusiastic")
            greeting = "Hey there! Welcome to Tandrel! I'm super excited to help you with your audio production!";
        else
            greeting = "Hi! Welcome to Tandrel. I'm here to help with your audio production tasks.";
        Json data = {{"greeting", greeting}};
        ToolResult result = makeResult(true, "Greeting displayed to user", std::move(data));
        co_return result;
    } catch (const std::exception& e) {
        LogService::e("Error executing greetUser tool", errorText(e));
        ToolResult result = makeResult(false, "Error executing greetUser tool: " + errorText(e), Json::object());
        co_return result;
    }
}

QCoro::Task<ToolResult> YoxAgentSystem::transferAgents(Json arguments, std::optional<SessionMemory> memory)
{
    try {
        // Only destination_agent is required. Rationale and context are optional and are logged as
        // "null" when absent.
        auto destination = optionalText(arguments, "destination_agent");
        if (!destination)
            throw ArgumentError("destination_agent parameter is required");
        auto rationale = optionalText(arguments, "rationale_for_transfer");
        auto context = optionalText(arguments, "conversation_context");
        LogService::i("Transferring to agent: " + *destination);
        LogService::d("Transfer rationale: " + rationale.value_or("null"));
        LogService::d("Transfer context: " + context.value_or("null"));
        // The previous agent is read before the switch; read afterwards, the history entry would
        // name the destination as its own predecessor.
        auto active = m_agentStateService.activeAgent();
        Json previous = active ? Json(active->name()) : Json(nullptr);
        m_agentService.setActiveAgent(*destination);
        // The transfer is recorded in session memory only when the caller supplied a memory; the
        // switch itself happens either way.
        if (memory) {
            CommandHistoryEntry entry;
            entry.name = "agent_transfer";
            entry.params = {{"previous_agent", previous},
                            {"destination_agent", *destination},
                            {"rationale", rationale ? Json(*rationale) : Json(nullptr)},
                            {"context", context ? Json(*context) : Json(nullptr)}};
            entry.timestamp = IsoDateTime::local(std::chrono::system_clock::now());
            entry.success = true;
            m_agentStateService.addCommand(std::move(entry));
            LogService::d("Added transfer information to session memory");
        }
        // The message is what the model reads next: it is told to speak as the new agent without
        // introducing itself.
        Json data = {{"destination_agent", *destination}};
        ToolResult result = makeResult(true,
                                       "You are now the " + *destination +
                                           ". Dont introduce yourself. Instead say only \"How can I assist you today\"",
                                       std::move(data));
        co_return result;
    } catch (const std::exception& e) {
        // A missing destination, and anything the switch raises as std::exception, becomes a
        // failed result instead of propagating.
        ToolResult result = makeResult(false, "Error executing transferAgents tool: " + errorText(e), Json::object());
        co_return result;
    }
}

void YoxAgentSystem::registerStandardTools()
{
    LogService::i("Registering standard tools");
    // greetUser and transferAgents are listed under "greeter", processDAWCommand under
    // "orchestrator". The greetUser executor ignores the memory argument.
    m_toolService.registerTool("greetUser", "greeter",
                               [](Json arguments, std::optional<SessionMemory>) { return greetUser(std::move(arguments)); });
    m_toolService.registerTool("processDAWCommand", "orchestrator", &TandrelApiServiceTool::executeDAWCommand);
    LogService::i("Registered processDAWCommand tool");
    m_toolService.registerTool("transferAgents", "greeter", [this](Json arguments, std::optional<SessionMemory> memory) {
        return transferAgents(std::move(arguments), std::move(memory));
    });
}

} // namespace tandrel::agents
