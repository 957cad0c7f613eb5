/*
 * Implements dispatch from a frame's text to one typed event. decodeServerFrame checks the size,
 * parses with a depth limit and requires an object; then OpenAiMessageServer::fromJson looks up
 * "type" in a table built once from the variant's alternatives and calls that alternative's
 * fromJson. The file also holds the exception constructors, the key rename for the
 * transcription-session event, and the accessors that forward to whichever event the variant
 * holds.
 */
#include "ServerEvents.h"

#include "core/json/JsonDocumentReader.h"

#include <array>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tandrel {

bool isCompleteFunctionCall(const OpenAiItem& item)
{
    // A "function_call" item that lacks either name or arguments is left out of FunctionCallRange.
    return item.type == "function_call" && item.name && item.arguments;
}

Json OpenAiMessageServerTranscriptionSessionUpdated::keyAliases(const Json& object)
{
    // When "transcription_session" is already present, the object is returned unchanged and any
    // "session" key stays where it is.
    if (json::find(object, "transcription_session"))
        return object;
    // Works on a copy so the caller's object is unchanged: {"type":…,"session":{"model":"m"}}
    // becomes {"type":…,"transcription_session":{"model":"m"}}.
    Json renamed = object;
    if (auto session = renamed.find("session"); session != renamed.end()) {
        Json data = std::move(*session);
        renamed.erase(session);
        renamed["transcription_session"] = std::move(data);
    }
    return renamed;
}

// For key "type" and record "OpenAiMessageServer", what() reads: JsonReadException / Could not
// create `OpenAiMessageServer`. / There is a problem with "type". / the message.
JsonReadException::JsonReadException(Json json, std::string key, std::string recordName, std::string message)
    : FormatError("JsonReadException\nCould not create `" + recordName + "`.\nThere is a problem with \"" + key
                  + "\".\n" + message),
      m_json(std::move(json)),
      m_key(std::move(key)),
      m_recordName(std::move(recordName)),
      m_message(std::move(message))
{
}

UnknownServerEventType::UnknownServerEventType(Json json, std::string eventType)
    : JsonReadException(std::move(json), "type", "OpenAiMessageServer", "Invalid union type \"" + eventType + "\"!"),
      m_eventType(std::move(eventType))
{
}

namespace {

using Reader = OpenAiMessageServer (*)(const Json&);

template <class E>
OpenAiMessageServer readAs(const Json& object)
{
    return E::fromJson(object);
}

// One reader per wire type, built from the variant's alternatives so the set cannot drift.
template <std::size_t... I>
std::unordered_map<std::string_view, Reader> makeReaders(std::index_sequence<I...>)
{
    using Event = OpenAiMessageServer::Event;
    // The keys are views of each alternative's static constexpr wireType, so they stay valid for
    // the whole program. If two alternatives shared a wire type, the map would keep only the
    // first.
    return {{std::variant_alternative_t<I, Event>::wireType, &readAs<std::variant_alternative_t<I, Event>>}...};
}

const std::unordered_map<std::string_view, Reader>& readers()
{
    // A function-local static: built on the first call, with initialisation made thread-safe by
    // the language, and reused afterwards.
    static const auto table =
        makeReaders(std::make_index_sequence<std::variant_size_v<OpenAiMessageServer::Event>>{});
    return table;
}

// Used only to name the value in the error text: an absent or null type prints as null, a string
// as itself, and anything else as its dump, so 5 prints as 5.
std::string typeText(const Json* type)
{
    if (!type || type->is_null())
        return "null";
    if (type->is_string())
        return type->get<std::string>();
    return json::dumpSafe(*type);
}

} // namespace

OpenAiMessageServer OpenAiMessageServer::fromJson(const Json& object)
{
    if (!object.is_object())
        json::throwNotObject("OpenAiMessageServer", object);
    const Json* type = json::find(object, "type");
    if (type && type->is_string()) {
        const auto& table = readers();
        const auto& name = type->get_ref<const std::string&>();
        if (const auto found = table.find(name); found != table.end())
            return found->second(object);
        // A string type that names no event gives UnknownServerEventType; a type that is absent or
        // not a string falls through to the plain JsonReadException below.
        throw UnknownServerEventType(object, name);
    }
    throw JsonReadException(object, "type", "OpenAiMessageServer", "Invalid union type \"" + typeText(type) + "\"!");
}

const std::optional<std::string>& OpenAiMessageServer::eventId() const
{
    // Each alternative has eventId and type members, which is what lets these single lambdas
    // compile against the whole variant.
    return std::visit([](const auto& event) -> const std::optional<std::string>& { return event.eventId; }, m_event);
}

const std::string& OpenAiMessageServer::type() const
{
    return std::visit([](const auto& event) -> const std::string& { return event.type; }, m_event);
}

Json OpenAiMessageServer::toJson() const
{
    return std::visit([](const auto& event) { return event.toJson(); }, m_event);
}

std::string OpenAiMessageServer::toString() const
{
    return std::visit([](const auto& event) { return event.toString(); }, m_event);
}

std::size_t OpenAiMessageServer::hash() const
{
    // Hashes through std::hash of the variant, which needs a hash for each alternative.
    return std::hash<Event>{}(m_event);
}

OpenAiMessageServer decodeServerFrame(std::string_view text, const ServerFrameLimits& limits)
{
    // The size is checked before any parsing, so a 9 MiB frame against the default 8 MiB limit is
    // rejected without being parsed.
    if (text.size() > limits.maxBytes)
        throw FormatError("Frame of " + std::to_string(text.size()) + " bytes is over the limit of "
                          + std::to_string(limits.maxBytes));
    json::DocumentRead read = json::readDocument(text, limits.maxDepth);
    if (read.failure == json::DocumentRead::Failure::tooDeep)
        throw FormatError("Frame nested deeper than " + std::to_string(limits.maxDepth) + " levels");
    if (read.failure == json::DocumentRead::Failure::notJson)
        throw FormatError("Frame is not JSON: " + read.problem);
    const Json& object = read.value;
    // Text such as [1] or 42 parses without error but is rejected here.
    if (!object.is_object())
        throw FormatError(std::string("Frame is not a JSON object but ") + json::typeName(object));
    return OpenAiMessageServer::fromJson(object);
}

} // namespace tandrel
