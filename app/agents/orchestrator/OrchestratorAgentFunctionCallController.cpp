/*
 * Runs the voice conversation's side of tool calls and chat history. Tool calls from the main
 * agent either run one of twelve sub-agents, picked by tool name from a fixed table, or go to the
 * shared executor; a sub-agent's reply, or an error result, is sent back as the call's output.
 * Typed messages are queued and sent one at a time, and any that cannot be delivered go back to
 * the chat. Sub-agents connect when the conversation connects and disconnect when it ends. Every
 * coroutine holds a weak copy of m_alive and stops after a suspension once the controller is gone.
 */
#include "agents/orchestrator/OrchestratorAgentFunctionCallController.h"

#include "agents/orchestrator/OrchestratorAgentImpl.h"

#include "core/async/Detached.h"
#include "core/errors/AppError.h"
#include "core/log/LogService.h"
#include "core/log/StackTrace.h"

#include <QDateTime>

#include <algorithm>
#include <chrono>

namespace tandrel::agents {

namespace {

// Pairs a tool name with a function that picks the matching sub-agent out of the slots.
struct ToolRoute {
    const char* toolName;
    SubAgent& (*pick)(const SubAgentSlots&);
};

// Searched in order by subAgentFor; a tool name not listed here is handled by the executor
// instead.
const ToolRoute routes[] = {
    {"runSessionAgent", [](const SubAgentSlots& s) -> SubAgent& { return s.session; }},
    {"runTrackAgent", [](const SubAgentSlots& s) -> SubAgent& { return s.track; }},
    {"runMidiAgent", [](const SubAgentSlots& s) -> SubAgent& { return s.midi; }},
    {"runNavigationAgent", [](const SubAgentSlots& s) -> SubAgent& { return s.navigation; }},
    {"runRoutingAgent", [](const SubAgentSlots& s) -> SubAgent& { return s.routing; }},
    {"runSoundAgent", [](const SubAgentSlots& s) -> SubAgent& { return s.sound; }},
    {"runPluginAgent", [](const SubAgentSlots& s) -> SubAgent& { return s.plugin; }},
    {"runTransportAgent", [](const SubAgentSlots& s) -> SubAgent& { return s.transport; }},
    {"runViewAgent", [](const SubAgentSlots& s) -> SubAgent& { return s.view; }},
    {"runEditingAgent", [](const SubAgentSlots& s) -> SubAgent& { return s.editing; }},
    {"runImportExportAgent", [](const SubAgentSlots& s) -> SubAgent& { return s.importExport; }},
    {"runYoxApplicationAgent", [](const SubAgentSlots& s) -> SubAgent& { return s.application; }},
};

// True when at least one output item is a function_call that has both a name and arguments; an
// item missing either does not count.
bool hasFunctionCalls(const OpenAiResponse& response)
{
    return std::any_of(response.output.begin(), response.output.end(), [](const OpenAiItem& item) {
        return item.type == "function_call" && item.name && item.arguments;
    });
}

// Publishes idle however a sub-agent run ends.
struct IdleOnExit {
    // Plain pointer: the repository must outlive the coroutine frame that holds this guard.
    OrchestratorAgentRepository* repository;
    // Runs on every exit from runSubAgent's frame, including the early co_returns and an exception
    // thrown before the try.
    ~IdleOnExit() { repository->onOrchestratorAgentStateChanged(OrchestratorAgentState::idle); }
};

// One entry per item: null when the item has no content, otherwise the texts of its parts joined
// with "|", with a missing text counted as empty. For example, parts "a", none and "b" give
// "a||b", and an empty content list gives "".
Json outputData(const std::vector<OpenAiItem>& items)
{
    Json list = Json::array();
    for (const auto& item : items) {
        if (!item.content) {
            list.push_back(nullptr);
            continue;
        }
        std::string joined;
        for (std::size_t i = 0; i < item.content->size(); ++i) {
            if (i > 0)
                joined += "|";
            joined += (*item.content)[i].text.value_or("");
        }
        list.push_back(joined);
    }
    return list;
}

} // namespace

// Same order as the slot declaration; connectSubAgents relies on it to pair each connect task with
// its type by index.
std::vector<SubAgent*> SubAgentSlots::all() const
{
    return {&session, &track, &midi, &navigation, &routing, &sound, &plugin, &transport, &view, &editing, &importExport,
            &application};
}

// The base is built before m_services, so it reads tracer and notifier from services before they
// are moved into the member.
OrchestratorAgentFunctionCallController::OrchestratorAgentFunctionCallController(Services services)
    : BaseFunctionCallControllerImpl(services.tracer, services.notifier), m_services(std::move(services))
{
}

OrchestratorAgentFunctionCallController::~OrchestratorAgentFunctionCallController() = default;

OrchestratorAgentImpl* OrchestratorAgentFunctionCallController::orchestrator() const
{
    // Null when there is no agent or it is not an OrchestratorAgentImpl; every caller but
    // runSubAgent checks for that.
    return dynamic_cast<OrchestratorAgentImpl*>(agent());
}

SubAgent* OrchestratorAgentFunctionCallController::subAgentFor(const std::string& toolName) const
{
    for (const auto& route : routes) {
        if (toolName == route.toolName)
            return &route.pick(m_services.subAgents);
    }
    return nullptr;
}

void OrchestratorAgentFunctionCallController::init()
{
    // Queues each typed text and starts a drain only when none is running; a text that arrives
    // during a drain is picked up by the drain's loop.
    m_userMessages = m_services.orchestratorRepository.userMessageStream().listen([this](const std::string& text) {
        m_typed.push_back(text);
        if (!m_typedRunning)
            runDetached(sendTypedMessages());
    });
    // System messages skip the typed queue, so they are not ordered with typed ones.
    m_systemMessages = m_services.orchestratorRepository.systemMessageStream().listen([this](const std::string& text) {
        if (auto* target = orchestrator())
            runDetached(target->sendSystemMessage(text));
    });
}

QCoro::Task<void> OrchestratorAgentFunctionCallController::sendTypedMessages()
{
    // One after another: the next waits until the previous turn is answered or its wait ends.
    const std::weak_ptr<int> alive = m_alive;
    // Set before the first suspension, so a message arriving while the first send waits is queued
    // rather than starting a second drain.
    m_typedRunning = true;
    while (!alive.expired() && !m_typed.empty()) {
        std::string text = std::move(m_typed.front());
        m_typed.pop_front();
        // A copy is kept because text is moved into the send and would be gone if it has to go
        // back to the chat.
        std::string kept = text;
        bool delivered = false;
        try {
            delivered = co_await sendMessageToAgent(std::move(text));
        } catch (const std::exception& e) {
            if (!alive.expired())
                LogService::e("Error sending the typed message", errorText(e));
            delivered = true; // it went out; what failed is the answer, which the log has
        }
        if (!delivered && !alive.expired()) {
            // Never dropped in silence: the chat gets it back and says why.
            LogService::w("The conversation is down; the typed message goes back to the chat");
            m_services.orchestratorRepository.onUserMessageUndelivered(std::move(kept));
        }
    }
    // Only cleared while the controller exists; after destruction the member must not be touched.
    if (!alive.expired())
        m_typedRunning = false;
}

QCoro::Task<bool> OrchestratorAgentFunctionCallController::sendMessageToAgent(std::string text)
{
    auto* target = orchestrator();
    // Live means the agent exists, counts as connected, and its connector is open. The check is
    // repeated after the session state because that step suspends.
    const auto live = [](OrchestratorAgentImpl* agent) { return agent && agent->isConnected() && agent->connector().isOpen(); };
    if (!live(target))
        co_return false;
    const std::weak_ptr<int> alive = m_alive;
    const std::string sessionId = target->sessionId();
    // Opens the tracer's request before the session state goes out, so that step falls inside the
    // request.
    co_await m_services.tracer.onUserRequestStarted(sessionId, text);
    // The "user_message_" prefix is what lets onConversationItemCreated store the server's echo of
    // this item in the history.
    std::string itemId = "user_message_" + std::to_string(OrchestratorAgentImpl::nextItemId());
    try {
        co_await target->sendSessionState();
    } catch (const std::exception& e) {
        // A failed session state is logged and the user's message is still sent.
        LogService::e("Error sending session state before user message", errorText(e), currentStackTrace());
    }
    // Returning true here stops the caller from trying to hand the text back to a controller that
    // no longer exists.
    if (alive.expired())
        co_return true;
    // The session state took a while: the conversation may have gone meanwhile.
    if (!live(target))
        co_return false;
    co_await target->sendMessageAndRequestResponse(std::move(text), std::move(itemId));
    co_return true;
}

QCoro::Task<bool> OrchestratorAgentFunctionCallController::handleFunctionCall(OpenAiItem item,
                                                                             std::optional<OpenAiUsage> usage,
                                                                             std::string spanKey)
{
    auto* target = orchestrator();
    // Thrown before anything is traced or run.
    if (!target)
        throw StateError("There is no voice conversation");
    // A missing tool name becomes "" and matches no route.
    if (SubAgent* subAgent = subAgentFor(item.name.value_or(""))) {
        co_await runSubAgent(*subAgent, std::move(item), std::move(usage), std::move(spanKey));
        co_return true;
    }
    // Points into this frame's usage and is read only by the synchronous tracer call.
    const OpenAiUsage* usagePointer = usage ? &*usage : nullptr;
    m_services.tracer.onOrchestratorToolExecutionStarted(item.toString(), spanKey, item.name.value_or("unknown"),
                                                         usagePointer);
    // The tool may outlive the conversation: its answer goes only while the agent is there.
    LegacyToolExecutor::SendFunction send = target->guardedSender();
    LegacyToolExecutor::SessionUpdateFunction update = target->guardedSessionUpdater();
    co_await m_services.executor.handleFunctionCallDone(std::move(item), std::move(send), std::move(update));
    // Executor tools close their span with an empty output.
    m_services.tracer.onOrchestratorToolExecutionCompleted("", spanKey);
    co_return true;
}

QCoro::Task<void> OrchestratorAgentFunctionCallController::runSubAgent(SubAgent& subAgent, OpenAiItem item,
                                                                      std::optional<OpenAiUsage> usage,
                                                                      std::string spanKey)
{
    auto* target = orchestrator();
    const std::weak_ptr<int> alive = m_alive;
    const std::string callId = item.functionCallId.value_or("");
    const std::string itemText = item.toString();
    const std::string subAgentType = subAgent.agentType();
    // target is not checked here; handleFunctionCall only calls this after it has found an
    // orchestrator.
    const std::string orchestratorType = target->agentType();
    // The prompt may outlive the conversation: its answer goes only while the agent is there.
    const auto send = target->guardedSender();

    const OpenAiUsage* usagePointer = usage ? &*usage : nullptr;
    m_services.tracer.onOrchestratorToolExecutionStarted(itemText, spanKey, item.name.value_or("unknown"),
                                                         usagePointer);
    // The request is recorded, and the state goes to runningSubAgent, before the guard that
    // restores idle is created.
    m_services.sessionPass.addAgentRequest(orchestratorType, subAgentType, itemText);
    m_services.orchestratorRepository.onOrchestratorAgentStateChanged(OrchestratorAgentState::runningSubAgent);
    IdleOnExit idle{&m_services.orchestratorRepository};

    std::string output;
    std::string error;
    try {
        // A conversation that went since the last prompt connects again first; one that cannot
        // is a failure too: the model must get an answer to its call.
        // Named first: g++ 12 destroys a temporary made inside a co_await expression twice.
        std::optional<std::string> secret;
        // Without a secret callback, ensureConnected receives nullopt.
        if (m_services.clientSecret)
            secret = m_services.clientSecret();
        co_await subAgent.ensureConnected(std::move(secret));
        // The controller is gone: no answer is sent, and the guard still publishes idle.
        if (alive.expired())
            co_return;
        std::vector<OpenAiItem> items = co_await subAgent.processPrompt(itemText);
        ToolResult result;
        result.success = true;
        // A success result wraps the sub-agent's items as {"data": [...]} in outputData's form.
        result.data = Json{{"data", outputData(items)}};
        output = json::dumpSafe(AgentConfigMapper::convertToolResultToFunctionCallOutput(callId, result));
    } catch (const std::exception& e) {
        error = errorText(e);
    } catch (...) {
        error = errorText(std::current_exception());
    }
    if (alive.expired())
        co_return;
    // An exception, or a success that produced no output text, is replaced by a failure result
    // {"error": error}, so the model always gets an output for callId.
    if (!error.empty() || output.empty()) {
        LogService::e("Error processing prompt for " + subAgentType + ": " + error, error, currentStackTrace());
        ToolResult failed;
        failed.success = false;
        failed.data = Json{{"error", error}};
        output = json::dumpSafe(AgentConfigMapper::convertToolResultToFunctionCallOutput(callId, failed));
    }
    // The session pass records the answer, whether it succeeded or failed.
    m_services.sessionPass.addAgentResponse(subAgentType, orchestratorType, output);
    try {
        // A failed send is only logged; the span is still closed below.
        co_await send(output);
    } catch (const std::exception& e) {
        LogService::e("Error sending the answer of " + subAgentType, errorText(e));
    }
    if (alive.expired())
        co_return;
    m_services.tracer.onOrchestratorToolExecutionCompleted(output, spanKey);
}

void OrchestratorAgentFunctionCallController::onAgentConnected()
{
    // The base runs first, before the sub-agents and the modality subscription are set up.
    BaseFunctionCallControllerImpl::onAgentConnected();
    const auto secret = m_services.clientSecret ? m_services.clientSecret() : std::nullopt;
    if (!secret)
        LogService::w("No client secret: the sub-agents stay disconnected");
    if (secret)
        runDetached(connectSubAgents(*secret));
    // A reconnect replaces the earlier subscription.
    m_modality = m_services.orchestratorRepository.agentModalityStream().listen(
        [this](const AgentModality& modality) { runDetached(setAgentModalityInternal(modality)); });
    m_services.tracer.onSystemConnectionCompleted();
}

QCoro::Task<void> OrchestratorAgentFunctionCallController::connectSubAgents(std::string clientSecret)
{
    // Every connect is started before the first is awaited, so the connections proceed together.
    const std::vector<SubAgent*> subAgents = m_services.subAgents.all();
    std::vector<std::string> types;
    std::vector<QCoro::Task<void>> connects;
    for (SubAgent* subAgent : subAgents) {
        types.push_back(subAgent->agentType());
        connects.push_back(subAgent->connect(clientSecret));
    }
    std::string failed;
    std::size_t failures = 0;
    std::string firstReason;
    for (std::size_t i = 0; i < connects.size(); ++i) {
        try {
            co_await std::move(connects[i]);
        } catch (...) {
            // Builds a comma list of the agent types that failed, for example "a, b" when two
            // fail; that gives "2 of 12 sub-agents could not connect (a, b)". Only the first
            // failure's reason is kept.
            failed += (failures++ ? ", " : "") + types[i];
            if (firstReason.empty())
                firstReason = errorText(std::current_exception());
        }
    }
    // One report for the lot: when the service is out of reach every sub-agent fails alike.
    if (failures > 0)
        throw AppError(std::to_string(failures) + " of " + std::to_string(types.size())
                       + " sub-agents could not connect (" + failed + "); they connect again at their next prompt: "
                       + firstReason);
}

QCoro::Task<void> OrchestratorAgentFunctionCallController::setAgentModalityInternal(AgentModality modality)
{
    // Text mutes both input and output. Any other modality unmutes only the output, and the input
    // stays as it was.
    if (modality == AgentModality::text) {
        m_services.audioDevices.setInputMuted(true);
        m_services.audioDevices.setOutputMuted(true);
    } else {
        m_services.audioDevices.setOutputMuted(false);
    }
    if (auto* target = orchestrator())
        target->setModality(modality);
    co_return;
}

void OrchestratorAgentFunctionCallController::onAgentDisconnected(realtime::BaseAgent& agent)
{
    // Cancelled first, so no modality change reaches the conversation while it shuts down.
    m_modality.cancel();
    for (SubAgent* subAgent : m_services.subAgents.all())
        runDetached(subAgent->disconnect());
    BaseFunctionCallControllerImpl::onAgentDisconnected(agent);
}

void OrchestratorAgentFunctionCallController::onConnectionStateChanged(OpenAiConnectionState state)
{
    m_services.orchestratorRepository.onConnectionStateChanged(state);
}

QCoro::Task<void> OrchestratorAgentFunctionCallController::onSessionCreated(std::string sessionId)
{
    // Stamped with the current time.
    MessageSession session{std::move(sessionId), std::chrono::system_clock::now()};
    co_await m_services.messages.addMessageSession(std::move(session));
}

QCoro::Task<void> OrchestratorAgentFunctionCallController::onTranscriptionCompleted(std::string itemId,
                                                                                    std::string transcript)
{
    auto* target = orchestrator();
    if (!target)
        co_return;
    std::string sessionId = target->sessionId();
    Message message;
    // The transcription's item id becomes the message id, and the message is stored as a voice
    // turn from the user.
    message.id = std::move(itemId);
    message.openAiSessionId = sessionId;
    message.content = std::move(transcript);
    message.senderType = MessageSenderType::user;
    message.modality = AgentModality::voice;
    message.createdAt = std::chrono::system_clock::now();
    std::vector<Message> messages{std::move(message)};
    co_await m_services.messages.addMessages(std::move(messages), std::move(sessionId));
}

QCoro::Task<void> OrchestratorAgentFunctionCallController::onConversationItemCreated(
    OpenAiMessageServerConversationItemCreated event)
{
    auto* target = orchestrator();
    if (!target)
        co_return;
    std::string sessionId = target->sessionId();
    auto message = m_mapper.call(event.item, sessionId);
    // Only typed user messages, whose ids carry the prefix sendMessageToAgent gives them, are
    // stored here. Voice turns arrive through onTranscriptionCompleted and answers through
    // onResponseDone.
    if (!message || message->id.rfind("user_message_", 0) != 0)
        co_return;
    std::vector<Message> messages{std::move(*message)};
    co_await m_services.messages.addMessages(std::move(messages), std::move(sessionId));
}

QCoro::Task<void> OrchestratorAgentFunctionCallController::onResponseDone(OpenAiMessageServerResponseDone event)
{
    // A response that calls tools is not an answer yet; the turn ends with a later response.
    if (hasFunctionCalls(event.response))
        co_return;
    auto* target = orchestrator();
    if (!target)
        co_return;
    const std::weak_ptr<int> alive = m_alive;
    std::string sessionId = target->sessionId();
    // A spoken turn reaches its answer without anyone having opened its request.
    if (!m_services.tracer.hasOpenUserRequest()) {
        co_await m_services.tracer.onUserRequestStarted(sessionId);
        if (alive.expired())
            co_return;
    }
    std::vector<Message> messages;
    for (const auto& item : event.response.output) {
        if (auto message = m_mapper.call(item, sessionId))
            messages.push_back(std::move(*message));
    }
    const OpenAiUsage* usage = event.response.usage ? &*event.response.usage : nullptr;
    // The tracer gets the whole event as JSON, plus the usage when present.
    m_services.tracer.onUserRequestCompleted(json::dumpSafe(event.toJson()), usage);
    if (m_services.onAgentResponseDone) {
        std::vector<std::string> contents;
        for (const auto& message : messages)
            contents.push_back(message.content);
        // The callback runs even when no item mapped to a message, with an empty list.
        co_await m_services.onAgentResponseDone(std::move(contents));
        if (alive.expired())
            co_return;
    }
    if (messages.empty())
        co_return;
    co_await m_services.messages.addMessages(std::move(messages), std::move(sessionId));
}

} // namespace tandrel::agents
