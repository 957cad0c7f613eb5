/*
 * Drives one realtime conversation over an AgentConnector: connecting, configuring the session,
 * sending user messages and handling the server events the mixin decodes. Two AgentWait slots, one
 * for the first session.updated and one for the next answer, are filled by connectAndSetupListener
 * and sendMessageAndRequestResponse. They are ended by the event handlers, by failWaits on close
 * or disconnect, or by the destructor. Coroutines may resume after the agent is destroyed, so each
 * one copies a weak token from m_alive and checks it after every await before touching members.
 * Function calls from response.done run once per call id. A failed call still gets an output, and
 * a new response is requested after any call that ran.
 */
#include "realtime/agent/BaseAgent.h"

#include "core/async/Detached.h"
#include "core/errors/AppError.h"
#include "core/log/LogLevel.h"
#include "core/log/LogService.h"

#include <QDateTime>

#include <algorithm>
#include <exception>
#include <utility>

namespace tandrel::realtime {

namespace {

// The model named at connect and in every usage record sent to the costs repository.
constexpr const char* kModel = "gpt-realtime";
// Asks the model to answer now. It is sent after a user message, after a session update that asks
// for it, and after new function outputs.
constexpr const char* kResponseRequest = R"({"type":"response.create"})";

using Alive = std::weak_ptr<int>;

// Throws, so the caller unwinds without touching members of a destroyed agent.
void ensureAlive(const Alive& alive, const char* doing)
{
    if (alive.expired())
        throw StateError(std::string("The agent went away while ") + doing);
}

// The length the service counts: UTF-16 code units of the UTF-8 text.
std::int64_t utf16Length(const std::string& text)
{
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx) once, and a lead byte of
    // 0xF0 or above once more; e.g. "é" (C3 A9) gives 1, and a four-byte emoji gives 2.
    std::int64_t units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80)
            ++units;
        if (byte >= 0xF0)
            ++units; // four-byte sequences are surrogate pairs
    }
    return units;
}

// "none" unless the update holds session.instructions as text.
std::string instructionsOf(const Json& update)
{
    if (!update.is_object())
        return "none";
    const auto session = update.find("session");
    if (session == update.end() || !session->is_object())
        return "none";
    const auto instructions = session->find("instructions");
    if (instructions == session->end() || instructions->is_null())
        return "none";
    // Instructions that are not text are serialized rather than dropped, so the tracer still sees
    // them.
    return instructions->is_string() ? instructions->get<std::string>() : json::dumpSafe(*instructions);
}

// The agent went away while its work waited: what is left of the work is dropped, not a fault.
bool gone(const Alive& alive, const char* dropped)
{
    // Unlike ensureAlive, this logs and returns true so the caller ends quietly instead of
    // raising.
    if (!alive.expired())
        return false;
    LogService::d(std::string("The agent went away; ") + dropped + " dropped");
    return true;
}

// A free function: a coroutine lambda's captures would dangle, its parameters do not.
QCoro::Task<void> sendWhileAlive(Alive alive, BaseAgent* agent, std::string text)
{
    // The token is checked before the raw agent pointer is used, since that pointer dangles once
    // the token has expired.
    if (gone(alive, "a message to send is"))
        co_return;
    co_await agent->sendMessage(std::move(text));
}

QCoro::Task<void> updateWhileAlive(Alive alive, BaseAgent* agent, bool requestResponse)
{
    if (gone(alive, "a session update is"))
        co_return;
    co_await agent->sendSessionUpdate(requestResponse);
}

// Enough for any one conversation's calls; the oldest are forgotten past it.
constexpr std::size_t kRememberedCallIds = 4096;

// Guards log lines that dump whole events, so that JSON is only serialized when the level is on.
bool debugOn()
{
    return LogService::enabled(LogLevel::debug);
}

bool infoOn()
{
    return LogService::enabled(LogLevel::info);
}

} // namespace

// Static and atomic: every agent draws from this one counter, so usage records get a single
// running sequence.
std::atomic<std::int64_t> BaseAgent::s_usageSequenceNo{0};

BaseAgent::BaseAgent(std::unique_ptr<AgentConnector> connector, agents::BaseFunctionCallController& controller,
                     CostsRepository& costsRepository, agents::SessionPass& sessionPass,
                     agents::AgentTracer& tracer, agents::SessionUsage* sessionUsage, BaseAgentSettings settings)
    : OpenAiMessageHandlerMixin(settings.frameLimits),
      m_connector(std::move(connector)),
      m_controller(controller),
      m_costsRepository(costsRepository),
      m_sessionPass(sessionPass),
      m_tracer(tracer),
      m_sessionUsage(sessionUsage),
      m_settings(settings)
{
    // Checked before onAgentCreated, so the controller is never told about an agent without a
    // connector.
    if (!m_connector)
        throw ArgumentError("BaseAgent needs a connector");
    m_controller.onAgentCreated(*this);
}

BaseAgent::~BaseAgent()
{
    // First, so that a waiter resumed below sees the agent gone and touches nothing of it.
    m_alive.reset();
    // The subscriptions' lambdas capture this; cancelling them keeps later frames and close events
    // away from the destroyed agent.
    stopListening();
    // Both slots are emptied before either wait fails, so anything resumed by fail() finds no wait
    // still set.
    auto sessionUpdated = std::exchange(m_sessionUpdatedWait, nullptr);
    auto response = std::exchange(m_responseWait, nullptr);
    const auto error = std::make_exception_ptr(StateError("The agent went away before the wait ended"));
    if (sessionUpdated)
        sessionUpdated->fail(error);
    if (response)
        response->fail(error);
}

// Prefixes log and error text with the agent type so lines from several agents can be told apart.
std::string BaseAgent::line(const std::string& text) const
{
    return agentType() + " " + text;
}

QCoro::Task<void> BaseAgent::sendMessage(std::string text)
{
    co_await m_connector->sendMessage(std::move(text));
}

BaseAgent::SendFunction BaseAgent::guardedSender()
{
    // The returned function may outlive the agent; it holds only the weak token and a raw pointer,
    // and sendWhileAlive checks the token before using the pointer.
    return [alive = Alive(m_alive), agent = this](std::string text) {
        return sendWhileAlive(alive, agent, std::move(text));
    };
}

std::function<QCoro::Task<void>(bool)> BaseAgent::guardedSessionUpdater()
{
    return [alive = Alive(m_alive), agent = this](bool requestResponse) {
        return updateWhileAlive(alive, agent, requestResponse);
    };
}

QCoro::Task<void> BaseAgent::sendMessageAndRequestResponse(std::string text, std::optional<std::string> id)
{
    const Alive alive = m_alive;
    // Without a given id, the current time in milliseconds since the epoch becomes the item id.
    const std::string itemId = id ? *id : std::to_string(QDateTime::currentMSecsSinceEpoch());
    std::exception_ptr sendFailure;
    try {
        Json item = Json::object();
        item["id"] = itemId;
        item["type"] = "message";
        item["role"] = "user";
        item["content"] = Json::array({Json{{"type", "input_text"}, {"text", text}}});
        Json event = Json::object();
        event["type"] = "conversation.item.create";
        event["item"] = std::move(item);
        // The item goes out before the response request, so the answer the model gives covers the
        // new message.
        co_await sendMessage(json::dumpSafe(event));
        ensureAlive(alive, "sending a message");
        co_await sendMessage(kResponseRequest);
        ensureAlive(alive, "sending a message");
        LogService::i(line("Sent simulated user message: " + text));
    } catch (...) {
        sendFailure = std::current_exception();
    }
    // A send failure is logged and swallowed, not raised; no wait is set up then. If the agent is
    // gone, even the log is skipped.
    if (sendFailure) {
        if (alive.expired())
            co_return;
        LogService::e(line("Error sending simulated user message"), errorText(sendFailure));
        co_return;
    }

    // One wait at a time: a newer message ends the earlier caller's wait as answered, since the
    // one answer the model gives next serves both and nobody may be left waiting for ever.
    auto wait = std::make_shared<AgentWait>();
    if (auto earlier = std::exchange(m_responseWait, wait); earlier && earlier->isPending()) {
        LogService::i(line("Earlier wait for an answer ended by a newer message"));
        earlier->complete();
    }

    std::exception_ptr failure;
    try {
        // Ends when onResponseDone completes the wait, when failWaits or the destructor fails it,
        // or when responseTimeout passes.
        co_await wait->wait(m_settings.responseTimeout,
                            line("No answer within " + std::to_string(m_settings.responseTimeout.count()) + " ms"));
    } catch (...) {
        failure = std::current_exception();
    }
    // The alive check comes first because m_responseWait belongs to a possibly destroyed agent.
    // The slot is cleared only while it still holds this wait, since a newer message may have
    // replaced it.
    if (!alive.expired() && m_responseWait == wait)
        m_responseWait.reset();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> BaseAgent::sendSessionUpdate(bool requestResponse)
{
    const Alive alive = m_alive;
    // The agent may be destroyed during this await, so nothing is read from it until the token is
    // checked.
    const Json update = co_await getSessionUpdateMessage();
    ensureAlive(alive, "updating the session");
    std::string text = json::dumpSafe(update);

    // Bookkeeping only: nothing of it may keep the session from being configured.
    try {
        // A missing SessionUsage is thrown only to land in the same empty catch as any recording
        // failure.
        if (!m_sessionUsage)
            throw StateError("Session usage is not available");
        // The recorded size is the UTF-16 length of exactly the text about to be sent.
        co_await m_sessionUsage->recordMemoryProjectionSnapshot(utf16Length(text), m_sessionId);
    } catch (...) {
    }
    ensureAlive(alive, "updating the session");

    co_await sendMessage(std::move(text));
    ensureAlive(alive, "updating the session");
    m_tracer.onAgentUpdateSent(agentType(), instructionsOf(update));
    LogService::i(line("Session update sent"));

    if (requestResponse) {
        co_await sendMessage(kResponseRequest);
        ensureAlive(alive, "updating the session");
        LogService::i(line("Response requested after session update"));
    }
}

QCoro::Task<void> BaseAgent::connectAndSetupListener(std::string url, std::string token)
{
    const Alive alive = m_alive;
    // The bump lets a disconnect still awaiting its close tell that a newer connect has taken
    // over.
    ++m_connectGeneration;
    // Connecting again: the old subscription goes first, so that no frame is handled twice.
    stopListening();
    m_isConnected = false;
    auto wait = std::make_shared<AgentWait>();
    // The replaced caller's wait fails at once instead of hanging for a session.updated that now
    // belongs to this connection.
    if (auto earlier = std::exchange(m_sessionUpdatedWait, wait); earlier)
        earlier->fail(std::make_exception_ptr(StateError(line("A new connection replaced the one being set up"))));
    m_tracer.onAgentCreationStarted(agentType());

    // Frames are listened to before the connect: the service greets on the handshake's heels, and
    // the stream keeps nothing for a listener that comes after the greeting.
    m_frameSubscription =
        m_connector->messageStream().listen([this](const std::string& frame) { _onWebsocketMessage(frame); });
    std::exception_ptr failure;
    try {
        co_await m_connector->connect(std::move(url), kModel, std::move(token));
    } catch (...) {
        failure = std::current_exception();
    }
    ensureAlive(alive, "connecting");
    // On a failed connect the frame subscription goes, and the slot is cleared only if it still
    // holds this wait.
    if (failure) {
        m_frameSubscription.cancel();
        if (m_sessionUpdatedWait == wait)
            m_sessionUpdatedWait.reset();
        std::rethrow_exception(failure);
    }

    m_isConnected = true;
    // Closes only after the connect: the one a replaced connection reports is not about this one.
    m_closeSubscription =
        m_connector->closedStream().listen([this](const ConnectorClosed& closed) { onConnectionClosed(closed); });
    // The connection may have closed between connect returning and the close listener subscribing,
    // which the listener would miss; failing the waits here makes the wait below raise StateError.
    if (!m_connector->isOpen())
        failWaits(line("The connection closed while the session was being set up"));

    try {
        co_await wait->wait(m_settings.sessionUpdatedTimeout,
                            line("No session.updated within " + std::to_string(m_settings.sessionUpdatedTimeout.count())
                                 + " ms"));
    } catch (...) {
        failure = std::current_exception();
    }
    ensureAlive(alive, "connecting");
    if (m_sessionUpdatedWait == wait)
        m_sessionUpdatedWait.reset();
    if (failure)
        std::rethrow_exception(failure);

    // Tools are registered only once the session is configured; the controller and tracer hear of
    // the connection after that.
    co_await registerTools();
    ensureAlive(alive, "connecting");
    m_controller.onAgentConnected();
    m_tracer.onAgentCreationCompleted(agentType(), m_sessionId);
}

QCoro::Task<void> BaseAgent::disconnect()
{
    const Alive alive = m_alive;
    // Taken before the await, so it can be compared with the counter once the close completes.
    const std::uint64_t generation = m_connectGeneration;
    co_await m_connector->disconnect();
    if (alive.expired())
        co_return;
    if (generation != m_connectGeneration) {
        // A connect began while the close was under way: the conversation is that one's now.
        LogService::d(line("Disconnect overtaken by a new connect"));
        co_return;
    }
    m_isConnected = false;
    stopListening();
    m_controller.onAgentDisconnected(*this);
    resetUsageSequenceNo();
    // No answer can come any more; whoever waits for one learns it now.
    failWaits(line("Disconnected"));
}

QCoro::Task<void> BaseAgent::clearPreviousConversationHistory()
{
    // When not connected, nothing is sent and the remembered ids stay.
    if (!m_isConnected)
        co_return;
    const Alive alive = m_alive;
    // A copy: items created while the deletions go out are kept for the next pass.
    const std::vector<std::string> ids = m_conversationItemIds;
    std::size_t sent = 0;
    std::exception_ptr failure;
    try {
        for (const auto& id : ids) {
            Json deletion = Json::object();
            deletion["type"] = "conversation.item.delete";
            deletion["item_id"] = id;
            co_await sendMessage(json::dumpSafe(deletion));
            // If the agent went away mid-loop, this returns without touching
            // m_conversationItemIds.
            if (alive.expired())
                co_return;
            ++sent;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Past this check, only the first `sent` ids, those whose delete went out, are removed, each
    // by value. Ids added meanwhile stay. E.g. with ids a, b and c and a failure sending c, a and
    // b go and the failure is rethrown.
    if (alive.expired())
        co_return;
    // Forget exactly what was deleted.
    for (std::size_t i = 0; i < sent; ++i)
        if (auto at = std::find(m_conversationItemIds.begin(), m_conversationItemIds.end(), ids[i]);
            at != m_conversationItemIds.end())
            m_conversationItemIds.erase(at);
    if (failure)
        std::rethrow_exception(failure);
}

void BaseAgent::_onWebsocketMessage(const std::string& frame)
{
    // A frame that cannot be read or whose handler fails ends in the uncaught-error handler;
    // the subscription stays and the next frame is handled as usual.
    runDetached(handleServerMessage(frame));
}

void BaseAgent::onConnectionClosed(const ConnectorClosed& closed)
{
    std::string why = closed.byService
                          ? "The connection was closed by the service (code " + std::to_string(closed.code) + ")"
                          : std::string("The connection was closed");
    if (closed.byService && !closed.reason.empty())
        why += ": " + closed.reason;
    failWaits(line(why));
    // A close not made by the service still fails the waits, but it leaves m_isConnected as it is
    // and skips onConnectionLost.
    if (!closed.byService)
        return;
    m_isConnected = false;
    LogService::w(line("Conversation lost"), why);
    onConnectionLost(closed);
}

// Does nothing here.
void BaseAgent::onConnectionLost(const ConnectorClosed&) {}

void BaseAgent::stopListening()
{
    m_frameSubscription.cancel();
    m_closeSubscription.cancel();
}

void BaseAgent::failWaits(const std::string& why)
{
    // One StateError is shared by both waits; the slots are emptied first, so a new call made by a
    // resumed waiter starts from empty slots.
    auto sessionUpdated = std::exchange(m_sessionUpdatedWait, nullptr);
    auto response = std::exchange(m_responseWait, nullptr);
    const auto error = std::make_exception_ptr(StateError(why));
    if (sessionUpdated)
        sessionUpdated->fail(error);
    if (response)
        response->fail(error);
}

// --- Handlers ---------------------------------------------------------------------------------

QCoro::Task<void> BaseAgent::onError(const OpenAiMessageServerError& event)
{
    LogService::e(line("Error in " + agentType() + " service"), event.toString());
    co_return;
}

QCoro::Task<void> BaseAgent::onSessionCreated(const OpenAiMessageServerSessionCreated& event)
{
    const auto& id = event.session.id;
    LogService::i(line("Session created, updating session state to ready " + (id ? *id : std::string("null"))));
    // Without an id from the service, "unknown_session" is used for the session pass and for usage
    // records.
    m_sessionId = id ? *id : std::string("unknown_session");
    // A new conversation: its call ids start afresh.
    m_answeredCallIds.clear();
    m_answeredCallOrder.clear();
    m_sessionPass.setRealtimeSessionId(m_sessionId);
    // Sent detached, so this handler does not wait on the update; no response is requested with
    // it.
    runDetached(sendSessionUpdate(false));
    co_return;
}

QCoro::Task<void> BaseAgent::onSessionUpdated(const OpenAiMessageServerSessionUpdated& event)
{
    if (infoOn())
        LogService::i(line("Session updated successfully: " + json::dumpSafe(event.toJson())));
    // Only the first session.updated after a connect completes the wait; later ones find the slot
    // empty.
    if (auto wait = std::exchange(m_sessionUpdatedWait, nullptr))
        wait->complete();
    co_return;
}

QCoro::Task<void> BaseAgent::onConversationItemCreated(const OpenAiMessageServerConversationItemCreated& event)
{
    if (debugOn()) {
        LogService::d(line("Conversation item created"));
        if (event.item.role == "user")
            LogService::d(line("User message created, transcribing..."));
    }
    // Items without an id are not remembered, so clearPreviousConversationHistory never deletes
    // them.
    if (event.item.id)
        m_conversationItemIds.push_back(*event.item.id);
    co_return;
}

QCoro::Task<void> BaseAgent::onConversationItemInputAudioTranscriptionCompleted(
    const OpenAiMessageServerConversationItemInputAudioTranscriptionCompleted& event)
{
    m_sessionPass.addToSessionPass("speech", Json{{"user", event.transcript}});
    LogService::i(line("Got complete user transcription: " + event.transcript));
    co_return;
}

QCoro::Task<void> BaseAgent::onConversationItemInputAudioTranscriptionFailed(
    const OpenAiMessageServerConversationItemInputAudioTranscriptionFailed& event)
{
    LogService::e(line("Transcription failed"), event.error.toString());
    co_return;
}

QCoro::Task<void> BaseAgent::onInputAudioBufferCommitted(const OpenAiMessageServerInputAudioBufferCommitted&)
{
    if (debugOn())
        LogService::d(line("Speech committed for transcription"));
    co_return;
}

QCoro::Task<void> BaseAgent::onInputAudioBufferSpeechStarted(const OpenAiMessageServerInputAudioBufferSpeechStarted&)
{
    co_return;
}

QCoro::Task<void> BaseAgent::onInputAudioBufferSpeechStopped(const OpenAiMessageServerInputAudioBufferSpeechStopped&)
{
    co_return;
}

QCoro::Task<void> BaseAgent::onResponseCreated(const OpenAiMessageServerResponseCreated& event)
{
    if (infoOn()) {
        LogService::i(line("Response completed"));
        LogService::i(line("Response data: " + json::dumpSafe(event.toJson())));
    }
    co_return;
}

QCoro::Task<void> BaseAgent::onResponseOutputItemDone(const OpenAiMessageServerResponseOutputItemDone& event)
{
    if (debugOn())
        LogService::d(line("Response part completed: " + event.type));
    co_return;
}

QCoro::Task<void> BaseAgent::onResponseContentPartDone(const OpenAiMessageServerResponseContentPartDone& event)
{
    if (debugOn())
        LogService::d(line("Response part completed: " + event.type));
    co_return;
}

QCoro::Task<void> BaseAgent::onResponseTextDelta(const OpenAiMessageServerResponseTextDelta& event)
{
    if (debugOn())
        LogService::d(line("Text delta: " + event.delta));
    co_return;
}

QCoro::Task<void> BaseAgent::onResponseTextDone(const OpenAiMessageServerResponseTextDone&)
{
    if (debugOn())
        LogService::d(line("Text done"));
    co_return;
}

QCoro::Task<void> BaseAgent::onResponseAudioDone(const OpenAiMessageServerResponseAudioDone&)
{
    if (debugOn())
        LogService::d(line("AI speech transcription complete"));
    co_return;
}

QCoro::Task<void> BaseAgent::onResponseFunctionCallArgumentsDelta(
    const OpenAiMessageServerResponseFunctionCallArgumentsDelta& event)
{
    if (debugOn())
        LogService::d(line("Function call delta: " + event.delta));
    co_return;
}

QCoro::Task<void> BaseAgent::onResponseFunctionCallArgumentsDone(
    const OpenAiMessageServerResponseFunctionCallArgumentsDone& event)
{
    if (infoOn())
        LogService::i(line("Function call arguments done: " + event.toString()));
    co_return;
}

QCoro::Task<void> BaseAgent::onRateLimitsUpdated(const OpenAiMessageServerRateLimitsUpdated&)
{
    LogService::i(line("Function call completed"));
    co_return;
}

QCoro::Task<void> BaseAgent::onOutputAudioBufferStarted(const OpenAiMessageServerOutputAudioBufferStarted& event)
{
    LogService::d(event.type);
    co_return;
}

QCoro::Task<void> BaseAgent::onOutputAudioBufferStopped(const OpenAiMessageServerOutputAudioBufferStopped& event)
{
    LogService::d(event.type);
    co_return;
}

QCoro::Task<void> BaseAgent::onResponseDone(const OpenAiMessageServerResponseDone& event)
{
    const Alive alive = m_alive;
    const OpenAiResponse& response = event.response;
    if (infoOn()) {
        LogService::i(line("Response completed"));
        LogService::i(line("Response data: " + json::dumpSafe(event.toJson())));
    }

    // Only the first content part of the first output item is searched for a transcript.
    if (!response.output.empty()) {
        const auto& content = response.output.front().content;
        if (content && !content->empty() && content->front().transcript) {
            const std::string& transcript = *content->front().transcript;
            if (debugOn())
                LogService::d(line("Transcript found: " + transcript));
            m_sessionPass.addToSessionPass("speech", Json{{"agent(" + agentType() + ")_to_user", transcript}});
        }
    }

    // Usage is recorded before any function call runs. The agent may vanish during the save, so
    // the rest is dropped then.
    if (response.usage) {
        co_await recordUsage(response);
        if (gone(alive, "the rest of a response is"))
            co_return;
    }

    std::string names;
    for (const auto& call : event.functionCalls())
        names += (names.empty() ? "" : ", ") + *call.name;
    LogService::i(line("Found function calls in response.done: (" + names + ")"));

    if (event.functionCalls().begin() == event.functionCalls().end()) {
        // A response without calls completes the wait only when endsTheWait accepts it; otherwise
        // the caller keeps waiting.
        if (!endsTheWait(response)) {
            LogService::d(line("Response " + response.id + " answers no request; the wait goes on"));
            co_return;
        }
        if (auto wait = std::exchange(m_responseWait, nullptr))
            wait->complete();
        co_return;
    }

    bool first = true;
    bool ran = false;
    for (const auto& call : event.functionCalls()) {
        // The response's usage goes only with the first call, so it is counted once per response.
        std::optional<OpenAiUsage> usage;
        if (std::exchange(first, false))
            usage = response.usage;
        // One run and one output per call id: a replayed response or a second call under the same
        // id would run the DAW command again.
        if (!firstSightOfCall(call)) {
            LogService::d(line("Call " + *call.functionCallId + " (" + *call.name + ") was run already; not again"));
            continue;
        }
        ran = true;
        std::exception_ptr failure;
        try {
            co_await handleFunctionCallDone(call, std::move(usage));
        } catch (...) {
            failure = std::current_exception();
        }
        if (gone(alive, "the rest of a response is"))
            co_return;
        if (failure) {
            // The model waits for an output per call: a failed call still gets one, and the
            // remaining calls and the response request go on.
            LogService::e(line("Function call " + *call.name + " failed"), errorText(failure));
            // The error output is sent before the next call, so the model gets an output for each
            // call id it issued.
            co_await sendFunctionCallError(call, errorText(failure));
            if (gone(alive, "the rest of a response is"))
                co_return;
        }
    }
    // Nothing new ran: the model has had its outputs and asked on already.
    if (ran)
        co_await sendMessage(kResponseRequest);
}

bool BaseAgent::firstSightOfCall(const OpenAiItem& call)
{
    // A call without an id always runs, since there is nothing to recognise it by.
    if (!call.functionCallId)
        return true;
    // A failed insert means this id was seen before.
    if (!m_answeredCallIds.insert(*call.functionCallId).second)
        return false;
    m_answeredCallOrder.push_back(*call.functionCallId);
    // Bounded memory: the 4097th remembered id evicts the first, so only a replay of an id older
    // than the last 4096 would run again.
    if (m_answeredCallOrder.size() > kRememberedCallIds) {
        m_answeredCallIds.erase(m_answeredCallOrder.front());
        m_answeredCallOrder.pop_front();
    }
    return true;
}

QCoro::Task<void> BaseAgent::recordUsage(const OpenAiResponse& response)
{
    const Alive alive = m_alive;
    try {
        // A missing SessionUsage only skips the save; the session pass and costs below still get
        // the usage.
        if (!m_sessionUsage)
            throw StateError("Session usage is not available");
        co_await m_sessionUsage->saveSessionData(response.toJson(), m_sessionId, agents::SessionDataType::usage);
    } catch (...) {
        // When the agent is gone, the log line, which needs agentType(), is skipped.
        if (!alive.expired())
            LogService::e(line("Failed to save session usage"), errorText(std::current_exception()));
    }
    if (alive.expired())
        co_return;

    try {
        m_sessionPass.addToSessionPass("usage(" + agentType() + ")", response.usage->toJson());
        // Read and counted up in one step: agents interleave at their waits, never inside this.
        const std::int64_t sequenceNo = s_usageSequenceNo.fetch_add(1);
        co_await m_costsRepository.onUsageDataAvailable(*response.usage, kModel, response.id, m_sessionId,
                                                        sequenceNo);
    } catch (...) {
        LogService::e("Failed to process usage data for costs", errorText(std::current_exception()));
    }
}

QCoro::Task<void> BaseAgent::sendFunctionCallError(const OpenAiItem& call, const std::string& why)
{
    // Without a call id the model could not match an output to its call, so nothing is sent.
    if (!call.functionCallId)
        co_return;
    Json output = Json::object();
    output["success"] = false;
    output["message"] = "Function call failed: " + why;
    Json item = Json::object();
    item["type"] = "function_call_output";
    item["call_id"] = *call.functionCallId;
    // The output is itself JSON stored as a string inside the item, so it is serialized twice.
    item["output"] = json::dumpSafe(output);
    Json event = Json::object();
    event["type"] = "conversation.item.create";
    event["item"] = std::move(item);
    co_await sendMessage(json::dumpSafe(event));
}

} // namespace tandrel::realtime
