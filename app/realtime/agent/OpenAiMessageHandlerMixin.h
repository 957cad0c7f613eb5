/*
 * Turns one text frame into a server event and runs the matching handler. handleServerMessage
 * decodes the frame under m_limits. It then hands the event to a generic lambda, and overload
 * resolution on the event's type picks one dispatch overload. That overload either forwards to a
 * pure virtual handler or returns ignored(). The only state kept between frames is the set of
 * unknown kinds already warned about. A session.created frame empties that set before its own
 * handler runs, so warnings start over for each conversation.
 */
#pragma once

#include "realtime/events/ServerEvents.h"

#include <QCoro/QCoroTask>

#include <string>
#include <unordered_set>

namespace tandrel::realtime {

// Reads one received frame into its server event and runs the handler of that kind. Kinds the
// conversation has no use for are read (so that a broken one is still noticed) and dropped.
//
// A kind the reader does not know (the service adds kinds over time) is dropped with one warning
// per kind and conversation; a known kind keeps its strict reading.
//
// Each handler gets the event by reference; it lives until the handler's task completes.
class OpenAiMessageHandlerMixin {
public:
    // Virtual, so an agent destroyed through this base still runs its own destructor; BaseAgent's
    // destructor is declared as an override of it.
    virtual ~OpenAiMessageHandlerMixin() = default;

    // Fails (FormatError, JsonReadException) for a frame that is too large or too deep, no JSON
    // object, without a textual type or with a broken field; also when the handler fails.
    QCoro::Task<void> handleServerMessage(std::string text);

protected:
    // Only a subclass can build this; the limits given here are passed to decodeServerFrame for
    // every frame, and the defaults apply when none are given.
    explicit OpenAiMessageHandlerMixin(ServerFrameLimits limits = {}) : m_limits(limits) {}

    // Each handler below is reached from exactly one dispatch overload. Because
    // handleServerMessage awaits the handler's task, an exception from a handler fails that call
    // just as a decoding error does.
    virtual QCoro::Task<void> onError(const OpenAiMessageServerError& event) = 0;
    // By the time this runs, m_unknownTypes is already empty, so a kind warned about in the
    // previous conversation draws one more warning in this one.
    virtual QCoro::Task<void> onSessionCreated(const OpenAiMessageServerSessionCreated& event) = 0;
    virtual QCoro::Task<void> onSessionUpdated(const OpenAiMessageServerSessionUpdated& event) = 0;
    virtual QCoro::Task<void> onConversationItemCreated(const OpenAiMessageServerConversationItemCreated& event) = 0;
    virtual QCoro::Task<void> onConversationItemInputAudioTranscriptionCompleted(
        const OpenAiMessageServerConversationItemInputAudioTranscriptionCompleted& event) = 0;
    virtual QCoro::Task<void> onConversationItemInputAudioTranscriptionFailed(
        const OpenAiMessageServerConversationItemInputAudioTranscriptionFailed& event) = 0;
    virtual QCoro::Task<void> onInputAudioBufferCommitted(const OpenAiMessageServerInputAudioBufferCommitted& event) = 0;
    virtual QCoro::Task<void> onInputAudioBufferSpeechStarted(
        const OpenAiMessageServerInputAudioBufferSpeechStarted& event) = 0;
    virtual QCoro::Task<void> onInputAudioBufferSpeechStopped(
        const OpenAiMessageServerInputAudioBufferSpeechStopped& event) = 0;
    virtual QCoro::Task<void> onResponseCreated(const OpenAiMessageServerResponseCreated& event) = 0;
    virtual QCoro::Task<void> onResponseDone(const OpenAiMessageServerResponseDone& event) = 0;
    virtual QCoro::Task<void> onResponseOutputItemDone(const OpenAiMessageServerResponseOutputItemDone& event) = 0;
    virtual QCoro::Task<void> onResponseContentPartDone(const OpenAiMessageServerResponseContentPartDone& event) = 0;
    // Called once per text fragment, in arrival order; BaseAgent makes this and the other fixed
    // handlers final, so a concrete agent cannot extend them.
    virtual QCoro::Task<void> onResponseTextDelta(const OpenAiMessageServerResponseTextDelta& event) = 0;
    virtual QCoro::Task<void> onResponseTextDone(const OpenAiMessageServerResponseTextDone& event) = 0;
    virtual QCoro::Task<void> onResponseAudioDone(const OpenAiMessageServerResponseAudioDone& event) = 0;
    virtual QCoro::Task<void> onResponseFunctionCallArgumentsDelta(
        const OpenAiMessageServerResponseFunctionCallArgumentsDelta& event) = 0;
    virtual QCoro::Task<void> onResponseFunctionCallArgumentsDone(
        const OpenAiMessageServerResponseFunctionCallArgumentsDone& event) = 0;
    virtual QCoro::Task<void> onRateLimitsUpdated(const OpenAiMessageServerRateLimitsUpdated& event) = 0;
    virtual QCoro::Task<void> onOutputAudioBufferStarted(const OpenAiMessageServerOutputAudioBufferStarted& event) = 0;
    virtual QCoro::Task<void> onOutputAudioBufferStopped(const OpenAiMessageServerOutputAudioBufferStopped& event) = 0;

private:
    // One overload per event kind, so a kind added to the family without a line here does not compile.
    QCoro::Task<void> dispatch(const OpenAiMessageServerError& e) { return onError(e); }
    // These overloads take the event by reference from inside the visited message, so a handler
    // must not keep the reference past its task's completion.
    QCoro::Task<void> dispatch(const OpenAiMessageServerSessionCreated& e) { return onSessionCreated(e); }
    QCoro::Task<void> dispatch(const OpenAiMessageServerSessionUpdated& e) { return onSessionUpdated(e); }
    // An ignored kind has no virtual handler, so a subclass cannot see it until a handler is added
    // here and to every class that implements the others.
    QCoro::Task<void> dispatch(const OpenAiMessageServerConversationCreated&) { return ignored(); }
    QCoro::Task<void> dispatch(const OpenAiMessageServerConversationItemCreated& e)
    {
        return onConversationItemCreated(e);
    }
    QCoro::Task<void> dispatch(const OpenAiMessageServerConversationItemRetrieved&) { return ignored(); }
    QCoro::Task<void> dispatch(const OpenAiMessageServerConversationItemInputAudioTranscriptionCompleted& e)
    {
        return onConversationItemInputAudioTranscriptionCompleted(e);
    }
    // Only the completed and failed transcription events reach a handler; the partial deltas end
    // here.
    QCoro::Task<void> dispatch(const OpenAiMessageServerConversationItemInputAudioTranscriptionDelta&)
    {
        return ignored();
    }
    QCoro::Task<void> dispatch(const OpenAiMessageServerConversationItemInputAudioTranscriptionFailed& e)
    {
        return onConversationItemInputAudioTranscriptionFailed(e);
    }
    QCoro::Task<void> dispatch(const OpenAiMessageServerConversationItemTruncated&) { return ignored(); }
    QCoro::Task<void> dispatch(const OpenAiMessageServerConversationItemDeleted&) { return ignored(); }
    QCoro::Task<void> dispatch(const OpenAiMessageServerInputAudioBufferCommitted& e)
    {
        return onInputAudioBufferCommitted(e);
    }
    QCoro::Task<void> dispatch(const OpenAiMessageServerInputAudioBufferCleared&) { return ignored(); }
    QCoro::Task<void> dispatch(const OpenAiMessageServerInputAudioBufferSpeechStarted& e)
    {
        return onInputAudioBufferSpeechStarted(e);
    }
    QCoro::Task<void> dispatch(const OpenAiMessageServerInputAudioBufferSpeechStopped& e)
    {
        return onInputAudioBufferSpeechStopped(e);
    }
    QCoro::Task<void> dispatch(const OpenAiMessageServerResponseCreated& e) { return onResponseCreated(e); }
    QCoro::Task<void> dispatch(const OpenAiMessageServerResponseDone& e) { return onResponseDone(e); }
    // Output items are handled only when done; their added events carry nothing the handlers use.
    QCoro::Task<void> dispatch(const OpenAiMessageServerResponseOutputItemAdded&) { return ignored(); }
    QCoro::Task<void> dispatch(const OpenAiMessageServerResponseOutputItemDone& e)
    {
        return onResponseOutputItemDone(e);
    }
    QCoro::Task<void> dispatch(const OpenAiMessageServerResponseContentPartAdded&) { return ignored(); }
    QCoro::Task<void> dispatch(const OpenAiMessageServerResponseContentPartDone& e)
    {
        return onResponseContentPartDone(e);
    }
    QCoro::Task<void> dispatch(const OpenAiMessageServerResponseTextDelta& e) { return onResponseTextDelta(e); }
    QCoro::Task<void> dispatch(const OpenAiMessageServerResponseTextDone& e) { return onResponseTextDone(e); }
    // Audio and transcript deltas, like the other deltas here, are dropped; of the response audio
    // events, only audio done reaches a handler.
    QCoro::Task<void> dispatch(const OpenAiMessageServerResponseAudioTranscriptDelta&) { return ignored(); }
    QCoro::Task<void> dispatch(const OpenAiMessageServerResponseAudioTranscriptDone&) { return ignored(); }
    QCoro::Task<void> dispatch(const OpenAiMessageServerResponseAudioDelta&) { return ignored(); }
    QCoro::Task<void> dispatch(const OpenAiMessageServerResponseAudioDone& e) { return onResponseAudioDone(e); }
    QCoro::Task<void> dispatch(const OpenAiMessageServerResponseFunctionCallArgumentsDelta& e)
    {
        return onResponseFunctionCallArgumentsDelta(e);
    }
    QCoro::Task<void> dispatch(const OpenAiMessageServerResponseFunctionCallArgumentsDone& e)
    {
        return onResponseFunctionCallArgumentsDone(e);
    }
    // This event is distinct from session.updated and does not release the wait for the session
    // update.
    QCoro::Task<void> dispatch(const OpenAiMessageServerTranscriptionSessionUpdated&) { return ignored(); }
    QCoro::Task<void> dispatch(const OpenAiMessageServerRateLimitsUpdated& e) { return onRateLimitsUpdated(e); }
    QCoro::Task<void> dispatch(const OpenAiMessageServerOutputAudioBufferStarted& e)
    {
        return onOutputAudioBufferStarted(e);
    }
    QCoro::Task<void> dispatch(const OpenAiMessageServerOutputAudioBufferStopped& e)
    {
        return onOutputAudioBufferStopped(e);
    }
    // Clearing the output buffer has no handler, unlike its started and stopped events.
    QCoro::Task<void> dispatch(const OpenAiMessageServerOutputAudioBufferCleared&) { return ignored(); }

    // Static because it touches no member; each call returns a new task that completes as soon as
    // it is awaited.
    static QCoro::Task<void> ignored();
    // Shortens the name to 80 bytes, keeping whole code points, and adds an ellipsis for the log.
    // The first sighting of a name is stored and warned about; a repeat is logged at debug level.
    // Once 256 names are stored, every further new name is also only logged at debug level and
    // never stored, so the 257th distinct kind never produces a warning.
    void noteUnknownType(const std::string& type);

    // Read by handleServerMessage for each frame; it is set at construction and nothing in the
    // shown members changes it.
    ServerFrameLimits m_limits;
    // The unknown kinds already warned about; a new conversation (session.created) starts afresh.
    std::unordered_set<std::string> m_unknownTypes;
};

} // namespace tandrel::realtime
