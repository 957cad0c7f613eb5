#include "ServerEvents.h"

#include <array>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tandrel {

bool isCompleteFunctionCall(const OpenAiItem& item)
{
    return item.type == "function_call" && item.name && item.arguments;
}

Json OpenAiMessageServerTranscriptionSessionUpdated::keyAliases(const Json& object)
{
    if (json::find(object, "transcription_session"))
        return object;
    Json renamed = object;
    if (auto session = renamed.find("session"); session != renamed.end()) {
        Json data = std::move(*session);
        renamed.erase(session);
        renamed["transcription_session"] = std::move(data);
    }
    return renamed;
}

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
    return {{std::variant_alternative_t<I, Event>::wireType, &readAs<std::variant_alternative_t<I, Event>>}...};
}

const std::unordered_map<std::string_view, Reader>& readers()
{
    static const auto table =
        makeReaders(std::make_index_sequence<std::variant_size_v<OpenAiMessageServer::Event>>{});
    return table;
}

std::string typeText(const Json* type)
{
    if (!type || type->is_null())
        return "null";
    if (type->is_string())
        return type->get<std::string>();
    return json::dumpSafe(*type);
}

// Builds the document of one frame, bounded in depth. Members are gathered in a plain list and
// the ordered object is made once its size is known: growing it member by member would copy
// every value already in it at each reallocation (its keys are const, so they never move), which
// made large session updates several times slower.
class FrameDocumentBuilder {
public:
    FrameDocumentBuilder(Json& root, int maxDepth) : m_root(root), m_maxDepth(maxDepth) {}

    bool null() { return add(Json(nullptr)); }
    bool boolean(bool value) { return add(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return add(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return add(Json(value)); }
    bool number_float(Json::number_float_t value, const std::string&) { return add(Json(value)); }
    bool string(std::string& value) { return add(Json(value)); }
    bool binary(Json::binary_t& value) { return add(Json::binary(std::move(value))); }

    bool start_object(std::size_t) { return open(true); }
    bool key(std::string& key)
    {
        m_open.back().key = key;
        return true;
    }
    bool end_object()
    {
        auto members = std::move(m_open.back().members);
        m_open.pop_back();
        Json object = Json::object();
        auto& map = object.get_ref<Json::object_t&>();
        auto& entries = static_cast<Json::object_t::Container&>(map);
        entries.reserve(members.size());
        for (auto& [key, value] : members) {
            // A repeated key keeps its first place and its last value, as the stock parser does.
            if (auto found = map.find(key); found != map.end())
                found->second = std::move(value);
            else
                entries.emplace_back(std::move(key), std::move(value));
        }
        return add(std::move(object));
    }

    bool start_array(std::size_t) { return open(false); }
    bool end_array()
    {
        Json array(std::move(m_open.back().elements));
        m_open.pop_back();
        return add(std::move(array));
    }

    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& error)
    {
        throw FormatError(std::string("Frame is not JSON: ") + error.what());
    }

private:
    struct Container {
        bool isObject;
        std::string key;
        std::vector<std::pair<std::string, Json>> members;
        Json::array_t elements;
    };

    bool open(bool isObject)
    {
        if (static_cast<int>(m_open.size()) >= m_maxDepth)
            throw FormatError("Frame nested deeper than " + std::to_string(m_maxDepth) + " levels");
        m_open.push_back(Container{isObject, {}, {}, {}});
        return true;
    }

    bool add(Json&& value)
    {
        if (m_open.empty())
            m_root = std::move(value);
        else if (auto& top = m_open.back(); top.isObject)
            top.members.emplace_back(std::move(top.key), std::move(value));
        else
            top.elements.push_back(std::move(value));
        return true;
    }

    Json& m_root;
    int m_maxDepth;
    std::vector<Container> m_open;
};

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
        throw UnknownServerEventType(object, name);
    }
    throw JsonReadException(object, "type", "OpenAiMessageServer", "Invalid union type \"" + typeText(type) + "\"!");
}

const std::optional<std::string>& OpenAiMessageServer::eventId() const
{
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
    return std::hash<Event>{}(m_event);
}

OpenAiMessageServer decodeServerFrame(std::string_view text, const ServerFrameLimits& limits)
{
    if (text.size() > limits.maxBytes)
        throw FormatError("Frame of " + std::to_string(text.size()) + " bytes is over the limit of "
                          + std::to_string(limits.maxBytes));
    Json object;
    FrameDocumentBuilder builder(object, limits.maxDepth);
    Json::sax_parse(text.data(), text.data() + text.size(), &builder);
    if (!object.is_object())
        throw FormatError(std::string("Frame is not a JSON object but ") + json::typeName(object));
    return OpenAiMessageServer::fromJson(object);
}

} // namespace tandrel
