/*
 * Runs one delegated text-only conversation over the base agent's connector and turns each prompt
 * into the output items of its final response. connect and disconnect both bump a connection
 * counter, so a disconnect that arrives during a connect wins. Callers of ensureConnected that
 * arrive mid-connect wait on joiner objects, which are settled when the connect ends.
 * processPrompt stamps a prompt number and an item id, sends the enriched text and waits in the
 * base, while the event overrides record which responses were created after the prompt's item and
 * keep the first final output among them. A weak copy of m_alive lets suspended coroutines see
 * that the agent was destroyed before they touch its state. DomainFunctionCallController tries the
 * base controller first and otherwise runs the call through the shared executor.
 */
#include "agents/subagents/SubAgent.h"
#include "agents/runtime/ToolCallKey.h"

#include "realtime/RealtimeEndpoint.h"

#include "core/async/Delay.h"
#include "core/async/Detached.h"
#include "core/errors/AppError.h"
#include "core/log/LogService.h"

#include <QDateTime>

#include <utility>

namespace tandrel::agents {

namespace {

// A response is final when no output item is a function call carrying both a name and arguments;
// an item missing either does not count as a call.
bool hasFunctionCalls(const OpenAiResponse& response)
{
    for (const auto& item : response.output) {
        if (item.type == "function_call" && item.name && item.arguments)
            return true;
    }
    return false;
}

} // namespace

// m_transport points at the connector now owned by the base. A missing url provider is replaced by
// one that asks the realtime endpoint each time connect runs.
SubAgent::SubAgent(YoxAgentConfig config, std::unique_ptr<realtime::AgentConnector> connector,
                   BaseFunctionCallControllerImpl& controller, SubAgentServices services,
                   const InstrumentDefaultsPromptEnricher* enricher)
    : realtime::BaseAgent(std::move(connector), controller, services.costs, services.sessionPass, services.tracer,
                          services.sessionUsage, services.settings),
      m_config(std::move(config)), m_transport(&this->connector()), m_calls(controller), m_system(services.system),
      m_tracer(services.tracer), m_url(services.url ? services.url : [] { return realtime::RealtimeEndpoint::webSocketUrl(); }),
      m_settings(services.settings), m_enricher(enricher)
{
}

SubAgent::~SubAgent() = default;

bool SubAgent::isConnected() const
{
    // m_live is set only by a connect that finished without failure and was not overtaken, and
    // connection loss or disconnect clears it.
    return m_live && BaseAgent::isConnected() && m_transport->isOpen();
}

QCoro::Task<void> SubAgent::connect(std::string clientSecret)
{
    const std::weak_ptr<int> alive = m_alive;
    // Example: this connect takes number 5; a disconnect during the await makes it 6, so the check
    // below sees 5 != 6 and tears the new connection down.
    const std::uint64_t connection = ++m_connection;
    // Prompt state from the previous connection is dropped before the new one opens.
    freePrompt();
    m_live = false;
    m_connecting = true;
    std::exception_ptr failure;
    try {
        std::string url = m_url();
        co_await connectAndSetupListener(std::move(url), std::move(clientSecret));
    } catch (...) {
        failure = std::current_exception();
    }
    // The agent was destroyed during the await, so no member may be touched; only a failure is
    // passed on.
    if (alive.expired()) {
        if (failure)
            std::rethrow_exception(failure);
        co_return;
    }
    if (connection != m_connection) {
        // An overtaken connect does not settle the joiners; the disconnect or newer connect that
        // bumped the counter does.
        if (failure)
            std::rethrow_exception(failure);
        // A disconnect came while this connect was under way: it wins.
        LogService::i(agentType() + " disconnected while connecting");
        co_await BaseAgent::disconnect();
        co_return;
    }
    m_connecting = false;
    m_live = !failure;
    // Joiners waiting in ensureConnected get the same outcome as this connect.
    settleJoiners(failure);
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> SubAgent::ensureConnected(std::optional<std::string> clientSecret)
{
    if (isConnected())
        co_return;
    const std::string type = agentType();
    std::exception_ptr failure;
    try {
        // A connect already under way is joined, not started a second time; the wait ends through
        // settleJoiners or with the timeout error.
        if (m_connecting) {
            auto joined = std::make_shared<realtime::AgentWait>();
            m_joiners.push_back(joined);
            // The handshake and the session set-up each have their own limit.
            co_await joined->wait(m_settings.sessionUpdatedTimeout * 2, type + " took too long to connect");
        } else {
            if (!clientSecret)
                throw StateError("there is no client secret to connect with");
            LogService::i(type + " is not connected; connecting again");
            co_await connect(std::move(*clientSecret));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Every failure, a timeout or the missing-secret StateError included, is rethrown as an
    // AppError naming the agent type and the original error text.
    if (failure)
        throw AppError(type + " could not connect: " + errorText(failure));
}

void SubAgent::settleJoiners(std::exception_ptr failure)
{
    // The list is swapped out empty before anyone is notified, so waiters added meanwhile land in
    // the fresh list and are not touched by this loop.
    for (auto& joined : std::exchange(m_joiners, {})) {
        if (failure)
            joined->fail(failure);
        else
            joined->complete();
    }
}

QCoro::Task<void> SubAgent::disconnect()
{
    const std::weak_ptr<int> alive = m_alive;
    // A connect still awaiting its handshake sees itself overtaken when it resumes and
    // disconnects.
    ++m_connection;
    m_live = false;
    m_connecting = false;
    // Joiners fail at once instead of waiting out their timeout.
    settleJoiners(std::make_exception_ptr(StateError(agentType() + " was disconnected")));
    co_await BaseAgent::disconnect();
    // Prompt state is freed only after the base has disconnected, and only if the agent still
    // exists.
    if (alive.expired())
        co_return;
    freePrompt();
}

void SubAgent::onConnectionLost(const realtime::ConnectorClosed&)
{
    m_live = false;
}

// Clears everything that ties responses to a prompt, so the next processPrompt is accepted;
// m_waiting and m_requestSpanOpen are left unchanged.
void SubAgent::freePrompt()
{
    m_answerDue = false;
    m_finalOutput.reset();
    m_promptItemId.clear();
    m_promptItemCreated = false;
    m_promptResponses.clear();
}

bool SubAgent::belongsToPrompt(const OpenAiResponse& response) const
{
    return m_promptResponses.contains(response.id);
}

std::string SubAgent::enrichPrompt(const std::string& prompt) const
{
    return m_enricher ? m_enricher->enrich(prompt) : prompt;
}

QCoro::Task<std::vector<OpenAiItem>> SubAgent::processPrompt(std::string prompt)
{
    // Both checks throw before any state changes, so a rejected prompt leaves an outstanding
    // answer untouched.
    if (!isConnected())
        throw StateError(agentType() + " is not connected");
    if (m_answerDue)
        throw StateError(agentType() + " is still answering an earlier prompt");
    const std::weak_ptr<int> alive = m_alive;
    // The prompt counter lets late continuations tell whether a newer prompt has started since.
    const std::uint64_t id = ++m_prompt;
    m_answerDue = true;
    m_waiting = true;
    m_finalOutput.reset();
    // Epoch milliseconds plus the prompt number: for prompt 3 the id ends in _3, so two prompts in
    // the same millisecond still differ.
    m_promptItemId = std::to_string(QDateTime::currentMSecsSinceEpoch()) + "_" + std::to_string(id);
    m_promptItemCreated = false;
    m_promptResponses.clear();

    std::string enriched = enrichPrompt(prompt);
    m_tracer.onSubAgentRequestStart(agentType(), enriched);
    // Closed by the first final answer that onResponseDone sees for this prompt.
    m_requestSpanOpen = true;

    std::exception_ptr failure;
    bool timedOut = false;
    try {
        co_await sendMessageAndRequestResponse(std::move(enriched), m_promptItemId);
    } catch (const TimeoutError&) {
        failure = std::current_exception();
        timedOut = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.expired())
        throw StateError("The agent went away while answering");
    // From here on, a final answer is treated as late: onResponseDone frees the prompt instead of
    // keeping the output.
    m_waiting = false;
    // Stored output counts only if no newer prompt started and nothing, such as a disconnect,
    // freed the prompt meanwhile.
    if (id == m_prompt && m_answerDue && m_finalOutput) {
        std::vector<OpenAiItem> output = std::move(*m_finalOutput);
        freePrompt();
        co_return output;
    }
    // The prompt stays due; releaseAfterSecondTimeout frees it after one more responseTimeout
    // unless a late answer frees it first.
    if (timedOut && id == m_prompt && m_answerDue) {
        // The answer may still come; until it does, or the time passes once more, the
        // conversation is not free for another prompt.
        runDetached(releaseAfterSecondTimeout(id));
        std::rethrow_exception(failure);
    }
    // Only the latest prompt's state is freed, so a newer prompt's bookkeeping is not wiped.
    if (id == m_prompt)
        freePrompt();
    if (failure)
        std::rethrow_exception(failure);
    // Reached when the send returned without error but no final output was kept for this prompt.
    throw StateError(agentType() + " could not send the prompt");
}

QCoro::Task<void> SubAgent::releaseAfterSecondTimeout(std::uint64_t prompt)
{
    const std::weak_ptr<int> alive = m_alive;
    co_await delay(m_settings.responseTimeout);
    // Nothing is freed if the agent is gone, a newer prompt started, the prompt was already freed,
    // or a wait is in progress again.
    if (alive.expired() || prompt != m_prompt || !m_answerDue || m_waiting)
        co_return;
    LogService::w(agentType() + " gave no late answer; it takes prompts again");
    freePrompt();
}

QCoro::Task<Json> SubAgent::getSessionUpdateMessage()
{
    const Json converted = AgentConfigMapper::convertAgentToWebRTCFormat(m_config);
    Json session = Json::object();
    session["model"] = "gpt-realtime";
    session["modalities"] = Json::array({"text"});
    // Missing instructions become an empty string and missing tools an empty array, so the update
    // always carries both keys.
    session["instructions"] = converted.contains("instructions") ? converted["instructions"] : Json("");
    session["tools"] = converted.contains("tools") ? converted["tools"] : Json::array();
    Json update = Json::object();
    update["type"] = "session.update";
    update["session"] = std::move(session);
    co_return update;
}

QCoro::Task<void> SubAgent::registerTools()
{
    m_system.registerAgentTools(m_config);
    co_return;
}

QCoro::Task<void> SubAgent::handleFunctionCallDone(OpenAiItem call, std::optional<OpenAiUsage> usage)
{
    // Named once here: the span is completed under the same key, also for a call without an id.
    std::string spanKey = toolCallKey(call.functionCallId);
    // A call without a name is traced as unknown; usage goes by pointer, null when absent.
    m_tracer.onSubAgentToolExecutionStarted(agentType(), call.toString(), spanKey, call.name.value_or("unknown"),
                                            usage ? &*usage : nullptr);
    co_await m_calls.handleFunctionCall(std::move(call), std::move(usage), std::move(spanKey));
}

QCoro::Task<void> SubAgent::onResponseDone(const OpenAiMessageServerResponseDone& event)
{
    const bool final = !hasFunctionCalls(event.response);
    // While a prompt waits, a final answer whose response was created before the prompt's item is
    // only logged; the base still receives the event.
    if (final && !endsTheWait(event.response)) {
        LogService::d(agentType() + " dropped answer " + event.response.id
                      + ": it was asked for before the current prompt");
    } else if (final && m_answerDue) {
        if (m_waiting) {
            // Kept before the base ends the wait, so the waiter finds it; the first final answer
            // counts, a second one to the same prompt (a tool turn asks twice) is not the answer.
            if (!m_finalOutput)
                m_finalOutput = event.response.output;
        } else {
            // The prompt already timed out, so this late answer is not returned and only frees the
            // agent for new prompts.
            LogService::w(agentType() + " answered after its time-out; the answer is dropped");
            freePrompt();
        }
        // exchange closes the span once per prompt, on the first final answer, whether that answer
        // was kept or dropped as late.
        if (std::exchange(m_requestSpanOpen, false)) {
            const std::string text = json::dumpSafe(event.toJson());
            const OpenAiUsage* usage = event.response.usage ? &*event.response.usage : nullptr;
            m_tracer.onSubAgentResponseCompleted(text, usage, agentType());
        }
    }
    // The base is called in every case, after the output has been stored.
    co_await BaseAgent::onResponseDone(event);
}

QCoro::Task<void> SubAgent::onConversationItemCreated(const OpenAiMessageServerConversationItemCreated& event)
{
    // Responses created from now on are counted as answers to this prompt.
    if (m_answerDue && event.item.id && *event.item.id == m_promptItemId)
        m_promptItemCreated = true;
    co_await BaseAgent::onConversationItemCreated(event);
}

QCoro::Task<void> SubAgent::onResponseCreated(const OpenAiMessageServerResponseCreated& event)
{
    // The service answers in order: a response created after the prompt's item has seen the prompt.
    if (m_answerDue && m_promptItemCreated)
        m_promptResponses.insert(event.response.id);
    co_await BaseAgent::onResponseCreated(event);
}

bool SubAgent::endsTheWait(const OpenAiResponse& response) const
{
    return !m_answerDue || !m_waiting || belongsToPrompt(response);
}

DomainFunctionCallController::DomainFunctionCallController(LegacyToolExecutor& executor, AgentTracer& tracer,
                                                           ClearConversationHistoryNotifier& notifier)
    : BaseFunctionCallControllerImpl(tracer, notifier), m_executor(executor)
{
}

QCoro::Task<bool> DomainFunctionCallController::handleFunctionCall(OpenAiItem item, std::optional<OpenAiUsage> usage,
                                                                  std::string spanKey)
{
    // Copies go to the base so the originals remain for the executor when the base does not take
    // the call.
    OpenAiItem asked = item;
    std::optional<OpenAiUsage> askedUsage = usage;
    const bool fallback = co_await BaseFunctionCallControllerImpl::handleFunctionCall(std::move(asked), std::move(askedUsage),
                                                                                      spanKey);
    // When the base returns true, the executor is not used.
    if (fallback)
        co_return true;
    auto* target = agent();
    if (!target) {
        // The call's span was opened for it: it ends here, with nothing sent.
        tracer().onSubAgentToolExecutionCompleted("", spanKey);
        throw StateError("The controller has no agent");
    }
    // The tool may outlive the agent: its answer goes only while the agent is there.
    LegacyToolExecutor::SendFunction send = target->guardedSender();
    co_await m_executor.handleFunctionCallDone(std::move(item), std::move(send), nullptr, std::move(spanKey));
    co_return true;
}

} // namespace tandrel::agents
