/*
 * Implements the main realtime agent on top of BaseAgent. It connects and publishes each
 * connection state to both the controller and its own stream, builds the session configuration
 * from the active agent, and sends the session state as a system message once per user turn.
 * Server events go to the base first and then to the controller, and tool calls are handed to the
 * controller with a span key. m_sessionStateSent ties these together: connect and tool-calling
 * responses clear it, and the first speech start or typed message after that sends the state
 * again.
 */
#include "agents/orchestrator/OrchestratorAgentImpl.h"

#include "agents/orchestrator/OrchestratorAgentFunctionCallController.h"
#include "agents/runtime/ToolCallKey.h"
#include "realtime/RealtimeEndpoint.h"

#include "core/async/Delay.h"
#include "core/async/Detached.h"
#include "core/errors/AppError.h"
#include "core/log/LogService.h"
#include "core/log/StackTrace.h"

#include <QDateTime>

#include <algorithm>
#include <atomic>

namespace tandrel::agents {

namespace {

// True when an output item is a function_call with both a name and arguments.
bool hasFunctionCalls(const OpenAiResponse& response)
{
    return std::any_of(response.output.begin(), response.output.end(), [](const OpenAiItem& item) {
        return item.type == "function_call" && item.name && item.arguments;
    });
}

// Shared by every instance in the process, so item ids never repeat across agents.
std::atomic<std::int64_t> lastItemId{0};

} // namespace

std::int64_t OrchestratorAgentImpl::nextItemId()
{
    // The result is the current millisecond time or last + 1, whichever is larger, so ids keep
    // rising within one millisecond and when the clock goes back. For example, with last = 1000
    // and now = 1000 the id is 1001, and with now = 1500 it is 1500. On failure,
    // compare_exchange_weak reloads last and the loop tries again.
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    std::int64_t last = lastItemId.load();
    std::int64_t next = 0;
    do {
        next = std::max(now, last + 1);
    } while (!lastItemId.compare_exchange_weak(last, next));
    return next;
}

OrchestratorAgentImpl::OrchestratorAgentImpl(AgentIntegrationImpl& integration, std::shared_ptr<DAWFacade> facade,
                                             std::unique_ptr<realtime::AgentConnector> connector,
                                             OrchestratorAgentFunctionCallController& controller, CostsRepository& costs,
                                             SessionPassImpl& sessionPass, OptimizedSessionMemoryProvider& memory,
                                             AgentTracer& tracer, SessionUsage* sessionUsage,
                                             OrchestratorAgentSettings settings)
    : realtime::BaseAgent(std::move(connector), controller, costs, sessionPass, tracer, sessionUsage, settings.base),
      m_integration(integration), m_facade(std::move(facade)), m_calls(controller), m_pass(sessionPass),
      m_memory(memory), m_tracer(tracer), m_settings(std::move(settings))
{
    // With no URL function set, the agent uses the realtime endpoint's HTTPS URL.
    if (!m_settings.url)
        m_settings.url = [] { return realtime::RealtimeEndpoint::httpsUrl(); };
}

OrchestratorAgentImpl::~OrchestratorAgentImpl() = default;

QCoro::Task<void> OrchestratorAgentImpl::connect(std::string token, bool greet)
{
    const std::weak_ptr<int> alive = m_alive;
    co_await m_tracer.onSystemConnectionStarted();
    if (alive.expired())
        co_return;
    publish(OpenAiConnectionState::connecting);
    // A new conversation knows nothing of the session yet.
    m_sessionStateSent = false;
    // The failure is held outside the catch so the liveness check and the disconnected state can
    // come before it is rethrown.
    std::exception_ptr failure;
    try {
        std::string url = m_settings.url();
        co_await connectAndSetupListener(std::move(url), std::move(token));
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.expired())
        co_return;
    if (failure) {
        // The screen would otherwise stay on "connecting".
        publish(OpenAiConnectionState::disconnected);
        std::rethrow_exception(failure);
    }
    publish(OpenAiConnectionState::connected);
    if (!greet)
        co_return;

    // The greeting is optional, and a failed greeting is only logged; connect still completes
    // normally.
    co_await delay(m_settings.greetingPause);
    if (alive.expired())
        co_return;
    co_await m_tracer.onUserRequestStarted(sessionId(), std::string("Hello"));
    try {
        co_await sendMessageAndRequestResponse("Hello");
    } catch (const std::exception& e) {
        failure = std::current_exception();
        LogService::w("OrchestratorAgent The greeting got no answer", errorText(e));
    }
}

QCoro::Task<void> OrchestratorAgentImpl::disconnect()
{
    const std::weak_ptr<int> alive = m_alive;
    co_await BaseAgent::disconnect();
    if (alive.expired())
        co_return;
    publish(OpenAiConnectionState::disconnected);
}

// Every state goes both to the controller, which passes it to the repository, and to this agent's
// own stream.
void OrchestratorAgentImpl::publish(OpenAiConnectionState state)
{
    m_calls.onConnectionStateChanged(state);
    m_connectionStates.add(state);
}

void OrchestratorAgentImpl::onConnectionLost(const realtime::ConnectorClosed&)
{
    publish(OpenAiConnectionState::disconnected);
    // The dead session's microphone and level meters stop now, not at the reconnect.
    runDetached(connector().disconnect());
}

QCoro::Task<Json> OrchestratorAgentImpl::getSessionUpdateMessage()
{
    auto active = m_integration.getActiveAgent();
    if (!active) {
        // Without an active agent the update is an empty object.
        LogService::e("There is no active agent");
        co_return Json::object();
    }
    const Json converted = AgentConfigMapper::convertAgentToWebRTCFormat(*active);
    Json session = Json::object();
    session["model"] = "gpt-realtime";
    session["modalities"] = m_modalities;
    session["input_audio_transcription"] = Json{{"model", "whisper-1"}};
    // Instructions default to "" and tools to an empty list when the converted agent lacks them;
    // the modalities come from the last setModality.
    session["instructions"] = converted.contains("instructions") ? converted["instructions"] : Json("");
    session["tools"] = converted.contains("tools") ? converted["tools"] : Json::array();
    session["voice"] = "alloy";
    session["turn_detection"] =
        Json{{"type", "semantic_vad"}, {"eagerness", "low"}, {"create_response", true}, {"interrupt_response", true}};
    Json update = Json::object();
    update["type"] = "session.update";
    update["session"] = std::move(session);
    co_return update;
}

QCoro::Task<void> OrchestratorAgentImpl::registerTools()
{
    // The agent system registered the main agent's executors at start-up.
    co_return;
}

QCoro::Task<void> OrchestratorAgentImpl::handleFunctionCallDone(OpenAiItem call, std::optional<OpenAiUsage> usage)
{
    // The orchestrator's tool spans go by the item id; one without an id still gets a key of its own.
    std::string spanKey = toolCallKey(call.id);
    co_await m_calls.handleFunctionCall(std::move(call), std::move(usage), std::move(spanKey));
}

QCoro::Task<void> OrchestratorAgentImpl::sendSessionState()
{
    // Runs at most once until the flag is cleared by connect, by a failure, or by a response that
    // calls tools.
    if (m_sessionStateSent)
        co_return;
    // Set before the first suspension: a speech start and a typed message close together send once.
    m_sessionStateSent = true;
    const std::weak_ptr<int> alive = m_alive;
    std::exception_ptr failure;
    try {
        SessionUpdatePayload payload = co_await m_memory.createUpdatePayload();
        if (alive.expired())
            co_return;
        std::string text = "SessionState:\n" + payload.toJsonText();
        co_await sendSystemMessage(std::move(text));
        if (alive.expired())
            co_return;
        const std::string id = sessionId();
        m_tracer.onSessionStateSent(id, payload.toJson());
    } catch (...) {
        failure = std::current_exception();
    }
    // On failure the flag is cleared so the next turn tries again. If the agent is gone, the error
    // is dropped.
    if (failure && !alive.expired()) {
        m_sessionStateSent = false;
        std::rethrow_exception(failure);
    }
}

// The id is a bare number without the "user_message_" prefix, so the controller does not store
// this item in the chat history.
QCoro::Task<void> OrchestratorAgentImpl::sendSystemMessage(std::string text)
{
    Json part = Json::object();
    part["type"] = "input_text";
    part["text"] = std::move(text);
    Json item = Json::object();
    item["id"] = std::to_string(nextItemId());
    item["type"] = "message";
    item["role"] = "system";
    item["content"] = Json::array({std::move(part)});
    Json event = Json::object();
    event["type"] = "conversation.item.create";
    event["item"] = std::move(item);
    std::string frame = json::dumpSafe(event);
    co_await sendMessage(std::move(frame));
}

void OrchestratorAgentImpl::setModality(AgentModality modality)
{
    // Voice asks for audio and text; every other modality asks for text only.
    m_modalities = modality == AgentModality::voice ? std::vector<std::string>{"audio", "text"}
                                                    : std::vector<std::string>{"text"};
    // Sent detached: the setting takes effect once the update reaches the server.
    runDetached(sendSessionUpdate(false));
}

QCoro::Task<void> OrchestratorAgentImpl::onSessionCreated(const OpenAiMessageServerSessionCreated& event)
{
    const std::weak_ptr<int> alive = m_alive;
    // The base runs first, so sessionId() already returns the new session's id for the memory and
    // the controller.
    co_await BaseAgent::onSessionCreated(event);
    if (alive.expired())
        co_return;
    std::string id = sessionId();
    m_memory.updateSessionId(id);
    co_await m_calls.onSessionCreated(std::move(id));
}

QCoro::Task<void> OrchestratorAgentImpl::onConversationItemCreated(const OpenAiMessageServerConversationItemCreated& event)
{
    const std::weak_ptr<int> alive = m_alive;
    co_await BaseAgent::onConversationItemCreated(event);
    if (alive.expired())
        co_return;
    // Copied because the controller takes the event by value.
    OpenAiMessageServerConversationItemCreated copy = event;
    co_await m_calls.onConversationItemCreated(std::move(copy));
    if (alive.expired())
        co_return;
    m_tracer.onOrchestratorConversationItemCreated(event.item.id.value_or("unknown"));
}

QCoro::Task<void> OrchestratorAgentImpl::onConversationItemInputAudioTranscriptionCompleted(
    const OpenAiMessageServerConversationItemInputAudioTranscriptionCompleted& event)
{
    const std::weak_ptr<int> alive = m_alive;
    co_await BaseAgent::onConversationItemInputAudioTranscriptionCompleted(event);
    if (alive.expired())
        co_return;
    m_tracer.onUserRequestInputAvailable(event.transcript);
    std::string itemId = event.itemId;
    std::string transcript = event.transcript;
    co_await m_calls.onTranscriptionCompleted(std::move(itemId), std::move(transcript));
}

QCoro::Task<void> OrchestratorAgentImpl::onInputAudioBufferSpeechStarted(
    const OpenAiMessageServerInputAudioBufferSpeechStarted&)
{
    const std::weak_ptr<int> alive = m_alive;
    m_pass.startMetricsRecording();
    m_pass.updateSpeechStartedMetrics();
    // The state goes out after the request is opened and before the model's answer.
    co_await m_tracer.onUserRequestStarted(sessionId());
    if (alive.expired())
        co_return;
    co_await sendSessionState();
}

QCoro::Task<void> OrchestratorAgentImpl::onInputAudioBufferSpeechStopped(
    const OpenAiMessageServerInputAudioBufferSpeechStopped&)
{
    m_pass.updateSpeechStoppedMetrics();
    co_return;
}

QCoro::Task<void> OrchestratorAgentImpl::onResponseDone(const OpenAiMessageServerResponseDone& event)
{
    const std::weak_ptr<int> alive = m_alive;
    m_tracer.onSessionStateProcessed();
    // A plain answer saves the session pass only while a tool request is active. A tool-calling
    // response instead starts the tool request and clears the flag, so the next speech start or
    // typed message sends the state again.
    if (!hasFunctionCalls(event.response)) {
        if (m_pass.isToolRequestActive())
            runDetached(m_pass.saveSessionPassAfterUserPrompt(m_facade));
    } else {
        runDetached(m_pass.onToolRequestStarted(m_facade));
        m_pass.updateResponseDoneMetrics();
        m_sessionStateSent = false;
    }
    // The controller's handling runs detached and does not delay the base.
    runDetached(m_calls.onResponseDone(event));
    co_await BaseAgent::onResponseDone(event);
}

} // namespace tandrel::agents
