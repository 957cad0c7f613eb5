/*
 * Declares the payload records that server events nest. Two leaves, RawJsonObject and
 * OpenAiTokenLimit, have hand-written JsonCodec and std::hash specialisations because their JSON
 * shape is not a fixed field list. Every other record lists its fields in jsonFields, pairing a
 * C++ member name with its snake_case wire key. The records nest: a session holds transcription,
 * turn-detection, tool and token-limit records; a response holds items, which hold content parts;
 * usage holds token details, which hold cached details.
 */
#pragma once

#include "api/entity/EntityRecord.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// The records that realtime server events carry. They share the backend entities' mechanism
// (one field list per record gives reader, writer, text form, equality and hash): numbers cut
// toward zero, every key written, absent values as null.

namespace tandrel {

// A JSON object kept exactly as read (a tool's parameter schema, a rate-limit entry). Unlike a
// plain Json field it must be an object: an array or a number there is a type error.
struct RawJsonObject {
    // The default is an empty object, so a default-constructed value still keeps the object rule
    // that reading enforces.
    Json value = Json::object();

    // Equality and text form go through the entity JSON helpers, so this leaf compares and prints
    // the same way as the other fields of a record.
    bool operator==(const RawJsonObject& other) const { return entity::jsonEqual(value, other.value); }
    std::string toString() const { return entity::jsonText(value); }
};

template <>
struct JsonCodec<RawJsonObject> {
    // Any non-object, such as [1] or 5, goes to json::throwNotObject with `where` naming the
    // field. An object is copied whole and none of its keys is inspected.
    static RawJsonObject read(const Json& v, std::string_view where)
    {
        if (!v.is_object())
            json::throwNotObject(where, v);
        return {v};
    }
    // The stored value is written back untouched, so a read followed by a write keeps the object's
    // contents.
    static Json write(const RawJsonObject& v) { return v.value; }
};

// A response's token limit: the service writes a count of tokens or the text "inf". Either is
// kept as it came, so it is written back the same way; the text form shows the count or the text.
struct OpenAiTokenLimit {
    // The string alternative holds a text such as "inf", and the integer alternative holds a
    // count. A default-constructed limit holds an empty string.
    std::variant<std::string, std::int64_t> value;

    // Variant equality compares the alternative first, so the text "4096" and the count 4096 are
    // unequal.
    bool operator==(const OpenAiTokenLimit& other) const { return value == other.value; }
    std::string toString() const
    {
        // A count of 4096 prints as 4096, and the text "inf" prints as inf with no quotes.
        if (const auto* count = std::get_if<std::int64_t>(&value))
            return std::to_string(*count);
        return std::get<std::string>(value);
    }
};

template <>
struct JsonCodec<OpenAiTokenLimit> {
    // Strings are tested first, so any string is accepted as it stands, not only "inf". Everything
    // else goes to the int64 codec, whose rules decide what passes; for example, 4096 becomes the
    // count 4096.
    static OpenAiTokenLimit read(const Json& v, std::string_view where)
    {
        if (v.is_string())
            return {v.get<std::string>()};
        return {JsonCodec<std::int64_t>::read(v, where)};
    }
    static Json write(const OpenAiTokenLimit& v)
    {
        // Whichever alternative is held is written out: "inf" goes back as a JSON string and 4096
        // as a JSON number, matching the form that was read.
        return std::visit([](const auto& held) { return Json(held); }, v.value);
    }
};

} // namespace tandrel

// Lets a RawJsonObject be hashed like any other record field, through the entities' JSON hash.
template <>
struct std::hash<tandrel::RawJsonObject> {
    std::size_t operator()(const tandrel::RawJsonObject& object) const noexcept
    {
        return tandrel::entity::jsonHash(object.value);
    }
};

template <>
struct std::hash<tandrel::OpenAiTokenLimit> {
    std::size_t operator()(const tandrel::OpenAiTokenLimit& limit) const noexcept
    {
        // The hash is taken over the whole variant, the same value that operator== compares.
        return std::hash<std::variant<std::string, std::int64_t>>{}(limit.value);
    }
};

namespace tandrel {

// The settings for transcribing input audio; only the model name is carried.
struct OpenAiInputAudioTranscription {
    std::optional<std::string> model;

    static constexpr auto jsonFields()
    {
        return std::tuple{entityField("model", "model", &OpenAiInputAudioTranscription::model)};
    }
    TANDREL_ENTITY(OpenAiInputAudioTranscription)
};

struct OpenAiTurnDetection {
    std::string type;
    // The optional members stay empty when the service omits them; only type is required here.
    std::optional<double> threshold;
    std::optional<std::int64_t> prefixPaddingMs;
    std::optional<std::int64_t> silenceDurationMs;

    static constexpr auto jsonFields()
    {
        using R = OpenAiTurnDetection;
        // C++ names are camelCase and wire keys are snake_case; for example, prefixPaddingMs reads
        // and writes "prefix_padding_ms".
        return std::tuple{entityField("type", "type", &R::type), entityField("threshold", "threshold", &R::threshold),
                          entityField("prefixPaddingMs", "prefix_padding_ms", &R::prefixPaddingMs),
                          entityField("silenceDurationMs", "silence_duration_ms", &R::silenceDurationMs)};
    }
    TANDREL_ENTITY(OpenAiTurnDetection)
};

struct OpenAiTool {
    std::string type;
    std::string name;
    std::optional<std::string> description;
    // A tool's parameter schema is kept verbatim as a RawJsonObject, so when present it must be a
    // JSON object.
    std::optional<RawJsonObject> parameters;

    static constexpr auto jsonFields()
    {
        using R = OpenAiTool;
        return std::tuple{entityField("type", "type", &R::type), entityField("name", "name", &R::name),
                          entityField("description", "description", &R::description),
                          entityField("parameters", "parameters", &R::parameters)};
    }
    TANDREL_ENTITY(OpenAiTool)
};

// The configuration that session.created and session.updated report. Every member except
// modalities is optional.
struct OpenAiSession {
    std::optional<std::string> id;
    std::optional<std::string> object;
    std::optional<std::string> model;
    // A plain vector rather than an optional, and the one field of this record declared with
    // FieldRule::Defaulted.
    std::vector<std::string> modalities;
    std::optional<std::string> instructions;
    std::optional<std::string> voice;
    std::optional<std::string> inputAudioFormat;
    std::optional<std::string> outputAudioFormat;
    std::optional<OpenAiInputAudioTranscription> inputAudioTranscription;
    std::optional<OpenAiTurnDetection> turnDetection;
    std::optional<std::vector<OpenAiTool>> tools;
    // tool_choice is read only as text.
    std::optional<std::string> toolChoice;
    std::optional<double> temperature;
    // Holds either a count or the text "inf", through OpenAiTokenLimit.
    std::optional<OpenAiTokenLimit> maxResponseOutputTokens;
    std::optional<double> speed;
    std::optional<std::string> tracing;

    static constexpr auto jsonFields()
    {
        using R = OpenAiSession;
        return std::tuple{entityField("id", "id", &R::id),
                          entityField("object", "object", &R::object),
                          entityField("model", "model", &R::model),
                          entityField("modalities", "modalities", &R::modalities, FieldRule::Defaulted),
                          entityField("instructions", "instructions", &R::instructions),
                          entityField("voice", "voice", &R::voice),
                          entityField("inputAudioFormat", "input_audio_format", &R::inputAudioFormat),
                          entityField("outputAudioFormat", "output_audio_format", &R::outputAudioFormat),
                          entityField("inputAudioTranscription", "input_audio_transcription",
                                      &R::inputAudioTranscription),
                          entityField("turnDetection", "turn_detection", &R::turnDetection),
                          entityField("tools", "tools", &R::tools),
                          entityField("toolChoice", "tool_choice", &R::toolChoice),
                          entityField("temperature", "temperature", &R::temperature),
                          entityField("maxResponseOutputTokens", "max_response_output_tokens",
                                      &R::maxResponseOutputTokens),
                          entityField("speed", "speed", &R::speed),
                          entityField("tracing", "tracing", &R::tracing)};
    }
    TANDREL_ENTITY(OpenAiSession)
};

// Both members are required strings, unlike most other records here.
struct OpenAiConversation {
    std::string id;
    std::string object;

    static constexpr auto jsonFields()
    {
        return std::tuple{entityField("id", "id", &OpenAiConversation::id),
                          entityField("object", "object", &OpenAiConversation::object)};
    }
    TANDREL_ENTITY(OpenAiConversation)
};

// Only type is required. Which of text, audio or transcript is used depends on the type: the
// message mapper reads transcript for "audio" parts and text for any other part.
struct OpenAiContent {
    std::string type;
    std::optional<std::string> text;
    std::optional<std::string> audio;
    std::optional<std::string> transcript;

    static constexpr auto jsonFields()
    {
        using R = OpenAiContent;
        return std::tuple{entityField("type", "type", &R::type), entityField("text", "text", &R::text),
                          entityField("audio", "audio", &R::audio),
                          entityField("transcript", "transcript", &R::transcript)};
    }
    TANDREL_ENTITY(OpenAiContent)
};

// A conversation item: a message, a function call or a function call's output. Its text form is
// what a sub-agent receives as its prompt.
struct OpenAiItem {
    std::optional<std::string> id;
    std::optional<std::string> object;
    // Required. The message mapper accepts only "message", and isCompleteFunctionCall needs
    // "function_call".
    std::string type;
    std::optional<std::string> status;
    std::optional<std::string> role;
    // Optional; when it is absent or empty, the message mapper treats the item as text with empty
    // content.
    std::optional<std::vector<OpenAiContent>> content;
    // The wire key is "call_id", not a snake_case form of the member name.
    std::optional<std::string> functionCallId;
    std::optional<std::string> name;
    // A function call needs both name and arguments to count as complete in FunctionCallRange.
    std::optional<std::string> arguments;
    std::optional<std::string> audio;
    std::optional<std::string> transcript;

    static constexpr auto jsonFields()
    {
        using R = OpenAiItem;
        return std::tuple{entityField("id", "id", &R::id),
                          entityField("object", "object", &R::object),
                          entityField("type", "type", &R::type),
                          entityField("status", "status", &R::status),
                          entityField("role", "role", &R::role),
                          entityField("content", "content", &R::content),
                          entityField("functionCallId", "call_id", &R::functionCallId),
                          entityField("name", "name", &R::name),
                          entityField("arguments", "arguments", &R::arguments),
                          entityField("audio", "audio", &R::audio),
                          entityField("transcript", "transcript", &R::transcript)};
    }
    TANDREL_ENTITY(OpenAiItem)
};

struct OpenAiCachedTokenDetails {
    std::optional<std::int64_t> textTokens;
    std::optional<std::int64_t> audioTokens;

    static constexpr auto jsonFields()
    {
        using R = OpenAiCachedTokenDetails;
        return std::tuple{entityField("textTokens", "text_tokens", &R::textTokens),
                          entityField("audioTokens", "audio_tokens", &R::audioTokens)};
    }
    TANDREL_ENTITY(OpenAiCachedTokenDetails)
};

// The same record serves both the input and the output details of OpenAiUsage.
struct OpenAiTokenDetails {
    std::optional<std::int64_t> cachedTokens;
    std::optional<std::int64_t> textTokens;
    std::optional<std::int64_t> audioTokens;
    std::optional<OpenAiCachedTokenDetails> cachedTokensDetails;

    static constexpr auto jsonFields()
    {
        using R = OpenAiTokenDetails;
        return std::tuple{entityField("cachedTokens", "cached_tokens", &R::cachedTokens),
                          entityField("textTokens", "text_tokens", &R::textTokens),
                          entityField("audioTokens", "audio_tokens", &R::audioTokens),
                          entityField("cachedTokensDetails", "cached_tokens_details", &R::cachedTokensDetails)};
    }
    TANDREL_ENTITY(OpenAiTokenDetails)
};

// Every count is optional, and the two detail records nest one level further through
// OpenAiTokenDetails.
struct OpenAiUsage {
    std::optional<std::int64_t> totalTokens;
    std::optional<std::int64_t> inputTokens;
    std::optional<std::int64_t> outputTokens;
    std::optional<OpenAiTokenDetails> inputTokenDetails;
    std::optional<OpenAiTokenDetails> outputTokenDetails;

    static constexpr auto jsonFields()
    {
        using R = OpenAiUsage;
        return std::tuple{entityField("totalTokens", "total_tokens", &R::totalTokens),
                          entityField("inputTokens", "input_tokens", &R::inputTokens),
                          entityField("outputTokens", "output_tokens", &R::outputTokens),
                          entityField("inputTokenDetails", "input_token_details", &R::inputTokenDetails),
                          entityField("outputTokenDetails", "output_token_details", &R::outputTokenDetails)};
    }
    TANDREL_ENTITY(OpenAiUsage)
};

// The response that response.created and response.done carry; id, object, status and output are
// required.
struct OpenAiResponse {
    std::string id;
    std::string object;
    std::string status;
    // The complete function calls in this list are what
    // OpenAiMessageServerResponseDone::functionCalls walks, in this order.
    std::vector<OpenAiItem> output;
    std::optional<OpenAiUsage> usage;

    static constexpr auto jsonFields()
    {
        using R = OpenAiResponse;
        return std::tuple{entityField("id", "id", &R::id), entityField("object", "object", &R::object),
                          entityField("status", "status", &R::status), entityField("output", "output", &R::output),
                          entityField("usage", "usage", &R::usage)};
    }
    TANDREL_ENTITY(OpenAiResponse)
};

// Only message is required; code, param and type may be absent.
struct OpenAiError {
    std::optional<std::string> code;
    std::string message;
    std::optional<std::string> param;
    std::optional<std::string> type;

    static constexpr auto jsonFields()
    {
        using R = OpenAiError;
        return std::tuple{entityField("code", "code", &R::code), entityField("message", "message", &R::message),
                          entityField("param", "param", &R::param), entityField("type", "type", &R::type)};
    }
    TANDREL_ENTITY(OpenAiError)
};

} // namespace tandrel
