/*
 * Runs tools for the voice conversation and carries out the hand-over between agents. executeTool
 * wraps runTool so that any exception becomes a failed ToolResult. runTool sends "transferAgents"
 * to handover and every other name to the system's ToolService with a copy of the current session
 * memory, then records the call in the memory provider's command history. Each run publishes a
 * busy state on the shared stream first, and IdleOnExit publishes idle when the run ends. handover
 * switches the active agent in both the state service and the agent service, then reports the
 * apiProcessing phase through the optional callback.
 */
#include "agents/system/AgentIntegrationImpl.h"

#include "core/errors/AppError.h"
#include "core/log/LogService.h"
#include "core/log/StackTrace.h"

#include <chrono>

namespace tandrel::agents {

namespace {

// Publishes idle however the run ends, a dropped one too. The stream is shared by copy, so it
// outlives the integration if need be.
struct IdleOnExit {
    BroadcastStream<ToolExecutionState> states;
    ~IdleOnExit() { states.add(ToolExecutionState::idle()); }
};

// Gives the text under key only when arguments is an object and that value is a JSON string; a
// missing key, a number or null all give nullopt, so callers treat them alike.
std::optional<std::string> optionalText(const Json& arguments, const char* key)
{
    if (!arguments.is_object())
        return std::nullopt;
    auto it = arguments.find(key);
    if (it == arguments.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

// did_transfer is false here, and the function-call layer reads that flag to request a new
// response instead of a session update.
ToolResult handoverFailure(const std::string& destination, const std::string& message, const std::string& error)
{
    ToolResult result;
    result.success = false;
    result.message = message;
    result.data = {{"destination_agent", destination}, {"did_transfer", false}, {"error", error}};
    return result;
}

// Used for an exception that escaped runTool; the message carries a prefix, while data.error keeps
// the bare text.
ToolResult unexpectedFailure(const std::string& error)
{
    ToolResult result;
    result.success = false;
    result.message = "Tool execution failed: " + error;
    result.data = {{"error", error}, {"success", false}};
    return result;
}

// Comma-separated names for the log, e.g. {"a","b"} gives "a, b"; the separator goes in front of a
// name only once out is non-empty.
std::string joined(const std::vector<std::string>& names)
{
    std::string out;
    for (const auto& name : names)
        out += (out.empty() ? "" : ", ") + name;
    return out;
}

} // namespace

AgentIntegrationImpl::AgentIntegrationImpl(YoxAgentSystem& system, OptimizedSessionMemoryProvider& memoryProvider)
    : m_system(system), m_memoryProvider(memoryProvider)
{
}

// The error text is captured in either handler and the failure is built after them, so both
// exception kinds share one logging and result path.
QCoro::Task<ToolResult> AgentIntegrationImpl::executeTool(std::string toolName, Json arguments)
{
    std::string error;
    try {
        ToolResult result = co_await runTool(std::move(toolName), std::move(arguments));
        co_return result;
    } catch (const std::exception& e) {
        error = errorText(e);
    } catch (...) {
        // Exceptions not derived from std::exception are turned into text through the
        // exception_ptr, so none reaches the caller.
        error = errorText(std::current_exception());
    }
    LogService::e("Error executing tool", error, currentStackTrace());
    ToolResult failed = unexpectedFailure(error);
    co_return failed;
}

QCoro::Task<ToolResult> AgentIntegrationImpl::runTool(std::string toolName, Json arguments)
{
    LogService::i("Executing tool: " + toolName + " with arguments: " + json::dumpSafe(arguments));
    // The transfer state is published before the argument check, so even a missing destination
    // ends with idle from the guard below.
    if (toolName == "transferAgents") {
        m_states.add(ToolExecutionState::agentTransfer());
        // Constructed right after the add, so idle always follows the transfer state, also when
        // the throw below unwinds the frame.
        IdleOnExit idle{m_states};
        // Without this check handover would go on with an empty destination; the throw surfaces
        // through executeTool as an unexpected failure.
        if (!optionalText(arguments, "destination_agent"))
            throw ArgumentError("destination_agent parameter is required");
        ToolResult result = handover(arguments);
        co_return result;
    }

    m_states.add(ToolExecutionState::executingTool(toolName));
    IdleOnExit idle{m_states};
    ToolCall call{toolName, arguments};
    // Copied out of the state service before the await, so the tool works on the memory as it
    // stood when the call began.
    std::optional<SessionMemory> memory = m_system.agentStateService().sessionMemory();
    // When another tool is running, ToolService refuses the call rather than queuing it; that
    // refusal comes back as an ordinary failed result and is still recorded below.
    ToolResult result = co_await m_system.toolService().executeTool(std::move(call), std::move(memory));
    // The tool has run: its result stands whatever the bookkeeping does.
    try {
        CommandHistoryEntry entry;
        entry.name = toolName;
        entry.params = arguments;
        entry.timestamp = IsoDateTime::local(std::chrono::system_clock::now());
        entry.success = result.success;
        entry.message = result.message;
        entry.agentName = result.agentName;
        // Failures are recorded too, because success and message are copied from whatever result
        // came back.
        m_memoryProvider.addCommand(std::move(entry));
    } catch (const std::exception& e) {
        LogService::e("Error recording tool execution: " + toolName, errorText(e));
    }
    LogService::i("Tool execution result: " + std::string(result.success ? "success" : "failure") + ": " +
                  result.message);
    co_return result;
}

// Exceptions from the lookups and the switch become a failed result here, so this path never
// throws into runTool.
ToolResult AgentIntegrationImpl::handover(const Json& arguments)
{
    // runTool has already checked that the key is present; value_or only covers a direct call.
    const std::string destination = optionalText(arguments, "destination_agent").value_or("");
    try {
        auto rationale = optionalText(arguments, "rationale_for_transfer");
        auto context = optionalText(arguments, "conversation_context");
        LogService::i("Transferring to agent: " + destination);
        // A missing rationale or context is logged as the word null and not rejected, although the
        // tool schema marks both as required.
        LogService::d("Transfer rationale: " + rationale.value_or("null"));
        LogService::d("Transfer context: " + context.value_or("null"));

        // Reads the state service's active agent; the agent service keeps a separate one.
        auto current = m_system.agentStateService().activeAgent();
        if (!current) {
            LogService::e("No active agent to transfer from");
            return handoverFailure(destination, "No active agent to transfer from", "No active agent to transfer from");
        }
        LogService::i("Current active agent: " + current->name());
        auto target = m_system.agentService().getAgent(destination);
        if (!target) {
            LogService::e("Destination agent not found: " + destination);
            LogService::e("Available agents: " + joined(m_system.agentService().agentNames()));
            return handoverFailure(destination, "Destination agent not found", "Destination agent not found");
        }
        LogService::i("Found destination agent: " + target->name());
        // The state service is switched first, using the target pointer itself; the agent service
        // then looks the same name up again, and an unknown name there would only be logged.
        m_system.agentStateService().handleTransfer(AgentTransfer{*current, *target}, target);
        m_system.agentService().setActiveAgent(destination);
        LogService::i("Successfully transferred from " + current->name() + " to " + destination);
        // The callback is optional; without one the transfer still succeeds.
        if (m_onPhaseChanged)
            m_onPhaseChanged(ConversationPhase::apiProcessing);
        ToolResult result;
        result.success = true;
        result.message = "Successfully transferred to " + destination;
        result.data = {{"destination_agent", destination},
                       {"did_transfer", true},
                       {"message", "Successfully transferred to " + destination}};
        return result;
    } catch (const std::exception& e) {
        LogService::e("Error transferring agent", errorText(e));
        return handoverFailure(destination, "Error transferring agent: " + errorText(e), errorText(e));
    }
}

// Returns the state service's pointer, which updateSessionMemory replaces with a fresh copy for a
// local agent, so it need not equal the agent service's pointer.
AgentConfigPtr AgentIntegrationImpl::getActiveAgent() const
{
    return m_system.agentStateService().activeAgent();
}

// Errors are logged and give an empty list.
std::vector<AgentConfigPtr> AgentIntegrationImpl::getAllAgents() const
{
    try {
        return m_system.agents();
    } catch (const std::exception& e) {
        LogService::e("Error getting all agents", errorText(e));
        return {};
    }
}

void AgentIntegrationImpl::updateSessionId(const std::string& sessionId)
{
    try {
        LogService::i("Updating session ID to: " + sessionId);
        auto& state = m_system.agentStateService();
        // Only sessionId changes; the rest of the memory, command history included, is carried
        // over, and the update also runs the memory callback.
        SessionMemory next = state.sessionMemory().copyWith({.sessionId = sessionId});
        state.updateSessionMemory(std::move(next));
        LogService::i("Session ID updated successfully");
    } catch (const std::exception& e) {
        LogService::e("Error updating session ID", errorText(e));
    }
}

} // namespace tandrel::agents
