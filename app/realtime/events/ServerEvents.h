/*
 * Defines each server event as a small record whose fields are listed through entityField, with a
 * macro adding the wire type, a type member, equality, a text form, a JSON writer and a reader. It
 * gathers the events into the OpenAiMessageServer variant and declares the frame decoder and its
 * exceptions. Reading runs decodeServerFrame, then OpenAiMessageServer::fromJson, then the
 * matching event's fromJson and readServerEvent, which may remap keys first and then restores the
 * type text. Writing runs through serverEventJson. FunctionCallRange lets response.done handlers
 * walk the complete function calls without copying them.
 */
#pragma once

#include "realtime/entities/RealtimeEntities.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

// The realtime service's server events: one value type per "type" the system reads, a closed
// set held in `OpenAiMessageServer`. Each event lists its fields once, on the entities'
// mechanism; the event id comes first, and the wire "type" is kept beside the fields: it is
// written last and takes no part in the text form, equality or hash.

namespace tandrel {

namespace realtime_detail {

// Every event puts this field first in its tuple, so "event_id" is the first key each event
// writes.
template <class R>
constexpr auto eventIdField()
{
    return entityField("eventId", "event_id", &R::eventId);
}

// The position that the response's part, text, audio and function-call events share.
template <class R>
constexpr auto positionFields()
{
    // These four entries must match the four members that TANDREL_EVENT_POSITION declares, in name
    // and type; the two change together.
    return std::tuple{entityField("responseId", "response_id", &R::responseId),
                      entityField("itemId", "item_id", &R::itemId),
                      entityField("outputIndex", "output_index", &R::outputIndex),
                      entityField("contentIndex", "content_index", &R::contentIndex)};
}

template <class R>
Json serverEventJson(const R& event)
{
    // The fields are written first. emplace_back on the object's storage then places "type" after
    // all of them, with no lookup for an existing key.
    Json out = recordToJson(event);
    out.get_ref<Json::object_t&>().emplace_back(std::string("type"), event.type);
    return out;
}

template <class R>
R readServerEvent(const Json& object)
{
    // An immediately invoked lambda, so both branches below initialise the same local `event`,
    // which is changed afterwards.
    R event = [&] {
        // An event whose data may come under another key reads it from there.
        if constexpr (requires { R::keyAliases(object); })
            return entity::readEntity<R>(R::keyAliases(object), R::wireType);
        else
            return entity::readEntity<R>(object, R::wireType);
    }();
    // The dispatcher has matched "type" already; a reader called directly keeps its own default.
    if (const Json* type = json::find(object, "type"); type && type->is_string())
        event.type = type->get<std::string>();
    return event;
}

} // namespace realtime_detail

// Defined in ServerEvents.cpp; FunctionCallRange's iterator calls it to decide which items to
// keep.
bool isCompleteFunctionCall(const OpenAiItem& item);

namespace realtime_detail {

// The complete function calls of an output list, walked in place. Hand-written rather than
// std::views::filter, which clang before 15 cannot compile against libstdc++ 12 (the fuzz build).
class FunctionCallRange {
public:
    // Stores only a pointer, so the vector must outlive the range and every iterator taken from
    // it; changing the vector meanwhile invalidates them.
    explicit FunctionCallRange(const std::vector<OpenAiItem>& items) : items_(&items) {}

    class iterator {
    public:
        using value_type = OpenAiItem;
        using difference_type = std::ptrdiff_t;
        using reference = const OpenAiItem&;
        using pointer = const OpenAiItem*;
        using iterator_category = std::forward_iterator_tag;

        iterator() = default;
        // Skipping at construction makes begin() land on the first complete call. For the end
        // iterator, at equals end, so the skip does nothing.
        iterator(const OpenAiItem* at, const OpenAiItem* end) : at_(at), end_(end) { skipOthers(); }
        reference operator*() const { return *at_; }
        pointer operator->() const { return at_; }
        iterator& operator++()
        {
            // Precondition: the iterator is not at the end, because the step happens before
            // skipOthers checks for the end.
            ++at_;
            skipOthers();
            return *this;
        }
        iterator operator++(int)
        {
            auto old = *this;
            ++*this;
            return old;
        }
        // Only the position is compared. Two default-constructed iterators are equal, since both
        // positions are null.
        bool operator==(const iterator& other) const { return at_ == other.at_; }

    private:
        void skipOthers()
        {
            // For output [message, function_call with name and arguments, function_call without
            // arguments], only the second item is yielded.
            while (at_ != end_ && !isCompleteFunctionCall(*at_))
                ++at_;
        }
        const OpenAiItem* at_ = nullptr;
        const OpenAiItem* end_ = nullptr;
    };

    // For an empty vector, begin and end are built from the same position and compare equal, so a
    // traversal does nothing.
    iterator begin() const { return {items_->data(), items_->data() + items_->size()}; }
    iterator end() const { return {items_->data() + items_->size(), items_->data() + items_->size()}; }

private:
    const std::vector<OpenAiItem>* items_;
};

} // namespace realtime_detail

// Inserts the four position members into an event. outputIndex defaults to 0, and contentIndex is
// optional because the service may omit it.
#define TANDREL_EVENT_POSITION                                                                               \
    std::string responseId;                                                                                \
    std::string itemId;                                                                                    \
    std::int64_t outputIndex = 0;                                                                          \
    std::optional<std::int64_t> contentIndex;

// Within the macro, "OpenAiMessageServer." caseName is joined by string-literal concatenation, so
// "error" gives "OpenAiMessageServer.error". The type member starts as wireType, and
// readServerEvent may overwrite it. toJson and fromJson route through serverEventJson and
// readServerEvent.
#define TANDREL_SERVER_EVENT(Type, caseName, wire)                                                           \
    static constexpr std::string_view entityName = "OpenAiMessageServer." caseName;                        \
    static constexpr std::string_view wireType = wire;                                                     \
    std::string type{wireType};                                                                            \
    bool operator==(const Type& other) const { return ::tandrel::entity::entityEqual(*this, other); }       \
    std::string toString() const { return ::tandrel::entity::entityText(*this); }                          \
    Json toJson() const { return ::tandrel::realtime_detail::serverEventJson(*this); }                     \
    static Type fromJson(const Json& json) { return ::tandrel::realtime_detail::readServerEvent<Type>(json); }

using realtime_detail::eventIdField;
using realtime_detail::positionFields;

struct OpenAiMessageServerError {
    std::optional<std::string> eventId;
    // Required: an error event without an error object fails to read.
    OpenAiError error;

    static constexpr auto jsonFields()
    {
        using R = OpenAiMessageServerError;
        return std::tuple{eventIdField<R>(), entityField("error", "error", &R::error)};
    }
    TANDREL_SERVER_EVENT(OpenAiMessageServerError, "error", "error")
};

struct OpenAiMessageServerSessionCreated {
    std::optional<std::string> eventId;
    // Both session events carry a full OpenAiSession, in which all members except modalities are
    // optional.
    OpenAiSession session;

    static constexpr auto jsonFields()
    {
        using R = OpenAiMessageServerSessionCreated;
        return std::tuple{eventIdField<R>(), entityField("session", "session", &R::session)};
    }
    TANDREL_SERVER_EVENT(OpenAiMessageServerSessionCreated, "sessionCreated", "session.created")
};

struct OpenAiMessageServerSessionUpdated {
    std::optional<std::string> eventId;
    OpenAiSession session;

    static constexpr auto jsonFields()
    {
        using R = OpenAiMessageServerSessionUpdated;
        return std::tuple{eventIdField<R>(), entityField("session", "session", &R::session)};
    }
    TANDREL_SERVER_EVENT(OpenAiMessageServerSessionUpdated, "sessionUpdated", "session.updated")
};

// The new conversation's id and object, both required.
struct OpenAiMessageServerConversationCreated {
    std::optional<std::string> eventId;
    OpenAiConversation conversation;

    static constexpr auto jsonFields()
    {
        using R = OpenAiMessageServerConversationCreated;
        return std::tuple{eventIdField<R>(), entityField("conversation", "conversation", &R::conversation)};
    }
    TANDREL_SERVER_EVENT(OpenAiMessageServerConversationCreated, "conversationCreated", "conversation.created")
};

// The created and retrieved item events share the same shape, differing only in their wire type.
struct OpenAiMessageServerConversationItemCreated {
    std::optional<std::string> eventId;
    OpenAiItem item;

    static constexpr auto jsonFields()
    {
        using R = OpenAiMessageServerConversationItemCreated;
        return std::tuple{eventIdField<R>(), entityField("item", "item", &R::item)};
    }
    TANDREL_SERVER_EVENT(OpenAiMessageServerConversationItemCreated, "conversationItemCreated", "conversation.item.created")
};

struct OpenAiMessageServerConversationItemRetrieved {
    std::optional<std::string> eventId;
    OpenAiItem item;

    static constexpr auto jsonFields()
    {
        using R = OpenAiMessageServerConversationItemRetrieved;
        return std::tuple{eventIdField<R>(), entityField("item", "item", &R::item)};
    }
    TANDREL_SERVER_EVENT(OpenAiMessageServerConversationItemRetrieved, "conversationItemRetrieved", "conversation.item.retrieved")
};

struct OpenAiMessageServerConversationItemInputAudioTranscriptionCompleted {
    std::optional<std::string> eventId;
    // The transcription events point at an item by its required id; the content index may be
    // absent.
    std::string itemId;
    std::optional<std::int64_t> contentIndex;
    std::string transcript;

    static constexpr auto jsonFields()
    {
        using R = OpenAiMessageServerConversationItemInputAudioTranscriptionCompleted;
        return std::tuple{eventIdField<R>(), entityField("itemId", "item_id", &R::itemId), entityField("contentIndex", "content_index", &R::contentIndex), entityField("transcript", "transcript", &R::transcript)};
    }
    TANDREL_SERVER_EVENT(OpenAiMessageServerConversationItemInputAudioTranscriptionCompleted, "conversationItemInputAudioTranscriptionCompleted", "conversation.item.input_audio_transcription.completed")
};

struct OpenAiMessageServerConversationItemInputAudioTranscriptionDelta {
    std::optional<std::string> eventId;
    std::string itemId;
    std::optional<std::int64_t> contentIndex;
    // One fragment of a transcript; the completed event carries the whole transcript in its
    // transcript field.
    std::string delta;

    static constexpr auto jsonFields()
    {
        using R = OpenAiMessageServerConversationItemInputAudioTranscriptionDelta;
        return std::tuple{eventIdField<R>(), entityField("itemId", "item_id", &R::itemId), entityField("contentIndex", "content_index", &R::contentIndex), entityField("delta", "delta", &R::delta)};
    }
    TANDREL_SERVER_EVENT(OpenAiMessageServerConversationItemInputAudioTranscriptionDelta, "conversationItemInputAudioTranscriptionDelta", "conversation.item.input_audio_transcription.delta")
};

struct OpenAiMessageServerConversationItemInputAudioTranscriptionFailed {
    std::optional<std::string> eventId;
    std::string itemId;
    std::optional<std::int64_t> contentIndex;
    // A transcription failure reuses OpenAiError, so its message is required.
    OpenAiError error;

    static constexpr auto jsonFields()
    {
        using R = OpenAiMessageServerConversationItemInputAudioTranscriptionFailed;
        return std::tuple{eventIdField<R>(), entityField("itemId", "item_id", &R::itemId), entityField("contentIndex", "content_index", &R::contentIndex), entityField("error", "error", &R::error)};
    }
    TANDREL_SERVER_EVENT(OpenAiMessageServerConversationItemInputAudioTranscriptionFailed, "conversationItemInputAudioTranscriptionFailed", "conversation.item.input_audio_transcription.failed")
};

struct OpenAiMessageServerConversationItemTruncated {
    std::optional<std::string> eventId;
    std::string itemId;
    std::optional<std::int64_t> contentIndex;
    // Defaults to 0 when a value is built in code; reading follows the field's own rule.
    std::int64_t audioEndMs = 0;

    static constexpr auto jsonFields()
    {
        using R = OpenAiMessageServerConversationItemTruncated;
        return std::tuple{eventIdField<R>(), entityField("itemId", "item_id", &R::itemId), entityField("contentIndex", "content_index", &R::contentIndex), entityField("audioEndMs", "audio_end_ms", &R::audioEndMs)};
    }
    TANDREL_SERVER_EVENT(OpenAiMessageServerConversationItemTruncated, "conversationItemTruncated", "conversation.item.truncated")
};

struct OpenAiMessageServerConversationItemDeleted {
    std::optional<std::string> eventId;
    // A deletion names only the item that was removed.
    std::string itemId;

    static constexpr auto jsonFields()
    {
        using R = OpenAiMessageServerConversationItemDeleted;
        return std::tuple{eventIdField<R>(), entityField("itemId", "item_id", &R::itemId)};
    }
    TANDREL_SERVER_EVENT(OpenAiMessageServerConversationItemDeleted, "conversationItemDeleted", "conversation.item.deleted")
};

struct OpenAiMessageServerInputAudioBufferCommitted {
    std::optional<std::string> eventId;
    // Optional here, whereas the speech-started and speech-stopped events require their itemId.
    std::optional<std::string> itemId;

    static constexpr auto jsonFields()
    {
        using R = OpenAiMessageServerInputAudioBufferCommitted;
        return std::tuple{eventIdField<R>(), entityField("itemId", "item_id", &R::itemId)};
    }
    TANDREL_SERVER_EVENT(OpenAiMessageServerInputAudioBufferCommitted, "inputAudioBufferCommitted", "input_audio_buffer.committed")
};

struct OpenAiMessageServerInputAudioBufferCleared {
    // Carries nothing but the optional event id.
    std::optional<std::string> eventId;

    static constexpr auto jsonFields()
    {
        using R = OpenAiMessageServerInputAudioBufferCleared;
        return std::tuple{eventIdField<R>()};
    }
    TANDREL_SERVER_EVENT(OpenAiMessageServerInputAudioBufferCleared, "inputAudioBufferCleared", "input_audio_buffer.cleared")
};

struct OpenAiMessageServerInputAudioBufferSpeechStarted {
    std::optional<std::string> eventId;
    // A millisecond offset, kept as a 64-bit integer.
    std::int64_t audioStartMs = 0;
    std::string itemId;

    static constexpr auto jsonFields()
    {
        using R = OpenAiMessageServerInputAudioBufferSpeechStarted;
        return std::tuple{eventIdField<R>(), entityField("audioStartMs", "audio_start_ms", &R::audioStartMs), entityField("itemId", "item_id", &R::itemId)};
    }
    TANDREL_SERVER_EVENT(OpenAiMessageServerInputAudioBufferSpeechStarted, "inputAudioBufferSpeechStarted", "input_audio_buffer.speech_started")
};

struct OpenAiMessageServerInputAudioBufferSpeechStopped {
    std::optional<std::string> eventId;
    // The stop offset, read from "audio_end_ms".
    std::int64_t audioEndMs = 0;
    std::string itemId;

    static constexpr auto jsonFields()
    {
        using R = OpenAiMessageServerInputAudioBufferSpeechStopped;
        return std::tuple{eventIdField<R>(), entityField("audioEndMs", "audio_end_ms", &R::audioEndMs), entityField("itemId", "item_id", &R::itemId)};
    }
    TANDREL_SERVER_EVENT(OpenAiMessageServerInputAudioBufferSpeechStopped, "inputAudioBufferSpeechStopped", "input_audio_buffer.speech_stopped")
};

struct OpenAiMessageServerResponseCreated {
    std::optional<std::string> eventId;
    // response.created and response.done both carry a full OpenAiResponse; only the done event
    // adds functionCalls().
    OpenAiResponse response;

    static constexpr auto jsonFields()
    {
        using R = OpenAiMessageServerResponseCreated;
        return std::tuple{eventIdField<R>(), entityField("response", "response", &R::response)};
    }
    TANDREL_SERVER_EVENT(OpenAiMessageServerResponseCreated, "responseCreated", "response.created")
};

struct OpenAiMessageServerResponseDone {
    std::optional<std::string> eventId;
    OpenAiResponse response;

    static constexpr auto jsonFields()
    {
        using R = OpenAiMessageServerResponseDone;
        return std::tuple{eventIdField<R>(), entityField("response", "response", &R::response)};
    }
    TANDREL_SERVER_EVENT(OpenAiMessageServerResponseDone, "responseDone", "response.done")

    // The response's complete function calls, in output order. A view: every traversal
    // filters the output anew and nothing is copied.
    realtime_detail::FunctionCallRange functionCalls() const { return realtime_detail::FunctionCallRange(response.output); }
};

struct OpenAiMessageServerResponseOutputItemAdded {
    std::optional<std::string> eventId;
    std::string responseId;
    // Unlike the position events, the output-item events have no itemId or contentIndex; the item
    // itself is carried whole.
    std::int64_t outputIndex = 0;
    OpenAiItem item;

    static constexpr auto jsonFields()
    {
        using R = OpenAiMessageServerResponseOutputItemAdded;
        return std::tuple{eventIdField<R>(), entityField("responseId", "response_id", &R::responseId), entityField("outputIndex", "output_index", &R::outputIndex), entityField("item", "item", &R::item)};
    }
    TANDREL_SERVER_EVENT(OpenAiMessageServerResponseOutputItemAdded, "responseOutputItemAdded", "response.output_item.added")
};

struct OpenAiMessageServerResponseOutputItemDone {
    std::optional<std::string> eventId;
    std::string responseId;
    // The same shape as output_item.added; the item here is in its finished form.
    std::int64_t outputIndex = 0;
    OpenAiItem item;

    static constexpr auto jsonFields()
    {
        using R = OpenAiMessageServerResponseOutputItemDone;
        return std::tuple{eventIdField<R>(), entityField("responseId", "response_id", &R::responseId), entityField("outputIndex", "output_index", &R::outputIndex), entityField("item", "item", &R::item)};
    }
    TANDREL_SERVER_EVENT(OpenAiMessageServerResponseOutputItemDone, "responseOutputItemDone", "response.output_item.done")
};

struct OpenAiMessageServerResponseContentPartAdded {
    std::optional<std::string> eventId;
    TANDREL_EVENT_POSITION
    OpenAiContent part;

    static constexpr auto jsonFields()
    {
        using R = OpenAiMessageServerResponseContentPartAdded;
        // tuple_cat keeps the order event id, position fields, then part, and that order is also
        // the order of keys written.
        return std::tuple_cat(std::tuple{eventIdField<R>()}, positionFields<R>(), std::tuple{entityField("part", "part", &R::part)});
    }
    TANDREL_SERVER_EVENT(OpenAiMessageServerResponseContentPartAdded, "responseContentPartAdded", "response.content_part.added")
};

struct OpenAiMessageServerResponseContentPartDone {
    std::optional<std::string> eventId;
    TANDREL_EVENT_POSITION

    static constexpr auto jsonFields()
    {
        using R = OpenAiMessageServerResponseContentPartDone;
        // Carries only the event id and the position, with no payload.
        return std::tuple_cat(std::tuple{eventIdField<R>()}, positionFields<R>());
    }
    TANDREL_SERVER_EVENT(OpenAiMessageServerResponseContentPartDone, "responseContentPartDone", "response.content_part.done")
};

struct OpenAiMessageServerResponseTextDelta {
    std::optional<std::string> eventId;
    TANDREL_EVENT_POSITION
    std::string delta;

    static constexpr auto jsonFields()
    {
        using R = OpenAiMessageServerResponseTextDelta;
        // One fragment of text; the text.done event carries the whole text.
        return std::tuple_cat(std::tuple{eventIdField<R>()}, positionFields<R>(), std::tuple{entityField("delta", "delta", &R::delta)});
    }
    TANDREL_SERVER_EVENT(OpenAiMessageServerResponseTextDelta, "responseTextDelta", "response.text.delta")
};

struct OpenAiMessageServerResponseTextDone {
    std::optional<std::string> eventId;
    TANDREL_EVENT_POSITION
    std::string text;

    static constexpr auto jsonFields()
    {
        using R = OpenAiMessageServerResponseTextDone;
        // The finished text of the content part at this position.
        return std::tuple_cat(std::tuple{eventIdField<R>()}, positionFields<R>(), std::tuple{entityField("text", "text", &R::text)});
    }
    TANDREL_SERVER_EVENT(OpenAiMessageServerResponseTextDone, "responseTextDone", "response.text.done")
};

struct OpenAiMessageServerResponseAudioTranscriptDelta {
    std::optional<std::string> eventId;
    TANDREL_EVENT_POSITION
    std::string delta;

    static constexpr auto jsonFields()
    {
        using R = OpenAiMessageServerResponseAudioTranscriptDelta;
        // One fragment of the spoken answer's transcript.
        return std::tuple_cat(std::tuple{eventIdField<R>()}, positionFields<R>(), std::tuple{entityField("delta", "delta", &R::delta)});
    }
    TANDREL_SERVER_EVENT(OpenAiMessageServerResponseAudioTranscriptDelta, "responseAudioTranscriptDelta", "response.audio_transcript.delta")
};

struct OpenAiMessageServerResponseAudioTranscriptDone {
    std::optional<std::string> eventId;
    TANDREL_EVENT_POSITION
    std::string transcript;

    static constexpr auto jsonFields()
    {
        using R = OpenAiMessageServerResponseAudioTranscriptDone;
        // The whole transcript of the audio part at this position.
        return std::tuple_cat(std::tuple{eventIdField<R>()}, positionFields<R>(), std::tuple{entityField("transcript", "transcript", &R::transcript)});
    }
    TANDREL_SERVER_EVENT(OpenAiMessageServerResponseAudioTranscriptDone, "responseAudioTranscriptDone", "response.audio_transcript.done")
};

struct OpenAiMessageServerResponseAudioDelta {
    std::optional<std::string> eventId;
    TANDREL_EVENT_POSITION
    std::string delta;

    static constexpr auto jsonFields()
    {
        using R = OpenAiMessageServerResponseAudioDelta;
        // The delta is kept as the text the service sent; nothing here decodes it.
        return std::tuple_cat(std::tuple{eventIdField<R>()}, positionFields<R>(), std::tuple{entityField("delta", "delta", &R::delta)});
    }
    TANDREL_SERVER_EVENT(OpenAiMessageServerResponseAudioDelta, "responseAudioDelta", "response.audio.delta")
};

struct OpenAiMessageServerResponseAudioDone {
    std::optional<std::string> eventId;
    TANDREL_EVENT_POSITION

    static constexpr auto jsonFields()
    {
        using R = OpenAiMessageServerResponseAudioDone;
        // Marks the end of the audio part at this position, with no payload.
        return std::tuple_cat(std::tuple{eventIdField<R>()}, positionFields<R>());
    }
    TANDREL_SERVER_EVENT(OpenAiMessageServerResponseAudioDone, "responseAudioDone", "response.audio.done")
};

struct OpenAiMessageServerResponseFunctionCallArgumentsDelta {
    std::optional<std::string> eventId;
    TANDREL_EVENT_POSITION
    std::string functionCallId;
    // One fragment of the function call's argument text, read from "call_id" and "delta".
    std::string delta;

    static constexpr auto jsonFields()
    {
        using R = OpenAiMessageServerResponseFunctionCallArgumentsDelta;
        return std::tuple_cat(std::tuple{eventIdField<R>()}, positionFields<R>(), std::tuple{entityField("functionCallId", "call_id", &R::functionCallId), entityField("delta", "delta", &R::delta)});
    }
    TANDREL_SERVER_EVENT(OpenAiMessageServerResponseFunctionCallArgumentsDelta, "responseFunctionCallArgumentsDelta", "response.function_call_arguments.delta")
};

struct OpenAiMessageServerResponseFunctionCallArgumentsDone {
    std::optional<std::string> eventId;
    TANDREL_EVENT_POSITION
    std::string functionCallId;
    // The whole argument text, kept as a string; nothing here parses it.
    std::string arguments;

    static constexpr auto jsonFields()
    {
        using R = OpenAiMessageServerResponseFunctionCallArgumentsDone;
        return std::tuple_cat(std::tuple{eventIdField<R>()}, positionFields<R>(), std::tuple{entityField("functionCallId", "call_id", &R::functionCallId), entityField("arguments", "arguments", &R::arguments)});
    }
    TANDREL_SERVER_EVENT(OpenAiMessageServerResponseFunctionCallArgumentsDone, "responseFunctionCallArgumentsDone", "response.function_call_arguments.done")
};

struct OpenAiMessageServerTranscriptionSessionUpdated {
    std::optional<std::string> eventId;
    // Read as OpenAiInputAudioTranscription, so only a model field is taken from the session
    // object.
    OpenAiInputAudioTranscription transcriptionSession;

    static constexpr auto jsonFields()
    {
        using R = OpenAiMessageServerTranscriptionSessionUpdated;
        return std::tuple{eventIdField<R>(), entityField("transcriptionSession", "transcription_session", &R::transcriptionSession)};
    }
    // The service's current form carries the data under "session".
    static Json keyAliases(const Json& object);
    // The wire type stays "transcription_session.updated" even when the data comes under
    // "session".
    TANDREL_SERVER_EVENT(OpenAiMessageServerTranscriptionSessionUpdated, "transcriptionSessionUpdated", "transcription_session.updated")
};

struct OpenAiMessageServerRateLimitsUpdated {
    std::optional<std::string> eventId;
    std::vector<RawJsonObject> rateLimits; // entries kept as they came, no key read

    static constexpr auto jsonFields()
    {
        using R = OpenAiMessageServerRateLimitsUpdated;
        return std::tuple{eventIdField<R>(), entityField("rateLimits", "rate_limits", &R::rateLimits)};
    }
    TANDREL_SERVER_EVENT(OpenAiMessageServerRateLimitsUpdated, "rateLimitsUpdated", "rate_limits.updated")
};

struct OpenAiMessageServerOutputAudioBufferStarted {
    std::optional<std::string> eventId;
    std::string responseId;
    // Only responseId is required; the item and its indexes may be absent.
    std::optional<std::string> itemId;
    std::optional<std::int64_t> outputIndex;
    std::optional<std::int64_t> contentIndex;

    static constexpr auto jsonFields()
    {
        using R = OpenAiMessageServerOutputAudioBufferStarted;
        return std::tuple{eventIdField<R>(), entityField("responseId", "response_id", &R::responseId), entityField("itemId", "item_id", &R::itemId), entityField("outputIndex", "output_index", &R::outputIndex), entityField("contentIndex", "content_index", &R::contentIndex)};
    }
    TANDREL_SERVER_EVENT(OpenAiMessageServerOutputAudioBufferStarted, "outputAudioBufferStarted", "output_audio_buffer.started")
};

struct OpenAiMessageServerOutputAudioBufferStopped {
    std::optional<std::string> eventId;
    std::string responseId;
    // The same shape as the started event: a required responseId and three optional locators.
    std::optional<std::string> itemId;
    std::optional<std::int64_t> outputIndex;
    std::optional<std::int64_t> contentIndex;

    static constexpr auto jsonFields()
    {
        using R = OpenAiMessageServerOutputAudioBufferStopped;
        return std::tuple{eventIdField<R>(), entityField("responseId", "response_id", &R::responseId), entityField("itemId", "item_id", &R::itemId), entityField("outputIndex", "output_index", &R::outputIndex), entityField("contentIndex", "content_index", &R::contentIndex)};
    }
    TANDREL_SERVER_EVENT(OpenAiMessageServerOutputAudioBufferStopped, "outputAudioBufferStopped", "output_audio_buffer.stopped")
};

struct OpenAiMessageServerOutputAudioBufferCleared {
    // Carries nothing but the optional event id.
    std::optional<std::string> eventId;

    static constexpr auto jsonFields()
    {
        using R = OpenAiMessageServerOutputAudioBufferCleared;
        return std::tuple{eventIdField<R>()};
    }
    TANDREL_SERVER_EVENT(OpenAiMessageServerOutputAudioBufferCleared, "outputAudioBufferCleared", "output_audio_buffer.cleared")
};

#undef TANDREL_EVENT_POSITION
#undef TANDREL_SERVER_EVENT

// "type" named none of the events. Its text form (and what()) is four lines: the kind, the
// record, the key and the message.
class JsonReadException : public FormatError {
public:
    // Builds the four-line what() from recordName, key and message, and keeps each part along with
    // the offending JSON.
    JsonReadException(Json json, std::string key, std::string recordName, std::string message);

    // The whole object that failed to read, not only the value under key.
    const Json& json() const { return m_json; }
    const std::string& key() const { return m_key; }
    const std::string& recordName() const { return m_recordName; }
    const std::string& message() const { return m_message; }
    // Returns exactly what() produced at construction.
    std::string toString() const { return what(); }

private:
    Json m_json;
    std::string m_key;
    std::string m_recordName;
    std::string m_message;
};

// "type" is a text that names none of the events: a kind the service added after this reader.
class UnknownServerEventType : public JsonReadException {
public:
    // Fixes key "type" and record "OpenAiMessageServer", with the message Invalid union type "x"!
    // for a type of "x".
    UnknownServerEventType(Json json, std::string eventType);
    const std::string& eventType() const { return m_eventType; }

private:
    std::string m_eventType;
};

// One server event of any type. Handlers dispatch with `visit` (or `as<E>()`); the alternatives
// stand in the order the reader tests the types.
class OpenAiMessageServer {
public:
    using Event = std::variant<
        OpenAiMessageServerError,
        OpenAiMessageServerSessionCreated,
        OpenAiMessageServerSessionUpdated,
        OpenAiMessageServerConversationCreated,
        OpenAiMessageServerConversationItemCreated,
        OpenAiMessageServerConversationItemRetrieved,
        OpenAiMessageServerConversationItemInputAudioTranscriptionCompleted,
        OpenAiMessageServerConversationItemInputAudioTranscriptionDelta,
        OpenAiMessageServerConversationItemInputAudioTranscriptionFailed,
        OpenAiMessageServerConversationItemTruncated,
        OpenAiMessageServerConversationItemDeleted,
        OpenAiMessageServerInputAudioBufferCommitted,
        OpenAiMessageServerInputAudioBufferCleared,
        OpenAiMessageServerInputAudioBufferSpeechStarted,
        OpenAiMessageServerInputAudioBufferSpeechStopped,
        OpenAiMessageServerResponseCreated,
        OpenAiMessageServerResponseDone,
        OpenAiMessageServerResponseOutputItemAdded,
        OpenAiMessageServerResponseOutputItemDone,
        OpenAiMessageServerResponseContentPartAdded,
        OpenAiMessageServerResponseContentPartDone,
        OpenAiMessageServerResponseTextDelta,
        OpenAiMessageServerResponseTextDone,
        OpenAiMessageServerResponseAudioTranscriptDelta,
        OpenAiMessageServerResponseAudioTranscriptDone,
        OpenAiMessageServerResponseAudioDelta,
        OpenAiMessageServerResponseAudioDone,
        OpenAiMessageServerResponseFunctionCallArgumentsDelta,
        OpenAiMessageServerResponseFunctionCallArgumentsDone,
        OpenAiMessageServerTranscriptionSessionUpdated,
        OpenAiMessageServerRateLimitsUpdated,
        OpenAiMessageServerOutputAudioBufferStarted,
        OpenAiMessageServerOutputAudioBufferStopped,
        OpenAiMessageServerOutputAudioBufferCleared>;

    // Implicit, so any event converts directly: OpenAiMessageServer e =
    // OpenAiMessageServerInputAudioBufferCleared{}; the constraint keeps other types out of
    // overload resolution.
    template <class E>
        requires std::is_constructible_v<Event, E&&>
    OpenAiMessageServer(E&& event) : m_event(std::forward<E>(event))
    {
    }

    // Reads one decoded object by its "type": JsonReadException when the type names no event
    // (UnknownServerEventType when it is a text), FormatError when a field breaks its rule.
    static OpenAiMessageServer fromJson(const Json& object);

    const Event& event() const { return m_event; }
    template <class E>
    const E* as() const
    {
        // Returns a null pointer when another alternative is held; the pointer lives only as long
        // as this object.
        return std::get_if<E>(&m_event);
    }
    template <class F>
    decltype(auto) visit(F&& visitor) const
    {
        // The visitor must accept every alternative, or the call does not compile.
        return std::visit(std::forward<F>(visitor), m_event);
    }

    const std::optional<std::string>& eventId() const;
    // For events read through fromJson, this is the matched wire text; for events built in code,
    // it is the alternative's wireType unless changed.
    const std::string& type() const;
    Json toJson() const;
    std::string toString() const;
    // The std::hash specialisation below forwards here, so an OpenAiMessageServer can key
    // unordered containers.
    std::size_t hash() const;

    // Same type of event and equal fields; the wire "type" text is not compared.
    bool operator==(const OpenAiMessageServer& other) const { return m_event == other.m_event; }

private:
    // Always holds exactly one event, because every constructor takes one.
    Event m_event;
};

// What the transport hands over is text: its size is checked before parsing, its depth while parsing.
struct ServerFrameLimits {
    // 8 × 1024 × 1024 = 8388608 bytes; a frame longer than this is refused before parsing.
    std::size_t maxBytes = 8 * 1024 * 1024;
    // Passed to json::readDocument, which reports tooDeep past this many levels of nesting.
    int maxDepth = 64;
};

// Decodes one frame's text: FormatError for text that is too large, too deeply nested, not JSON
// or not an object, or whose fields break their rules; JsonReadException for an unknown type.
OpenAiMessageServer decodeServerFrame(std::string_view text, const ServerFrameLimits& limits = {});

} // namespace tandrel

template <>
struct std::hash<tandrel::OpenAiMessageServer> {
    // Declared noexcept, and it forwards to OpenAiMessageServer::hash.
    std::size_t operator()(const tandrel::OpenAiMessageServer& event) const noexcept { return event.hash(); }
};
