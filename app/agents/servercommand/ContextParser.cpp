/*
 * Converts a backend reply's operations into flat data maps and hands them out one at a time by
 * operation type. The context holds an "operations" list of wrappers, each with an "anyOf" map.
 * getOperationsList reads the types in order from that structure. extractOperationData builds a
 * per-type queue of positions on first use and marks each operation it returns "processed", so
 * repeats of a type come out in reply order. Flattening turns nested maps into dotted keys and
 * key/value lists into maps, and checks nesting against maxNesting at every level.
 */
#include "agents/servercommand/ContextParser.h"

#include "api/models/ServerCommandModels.h"

#include "core/errors/AppError.h"
#include "core/json/JsonCodec.h"
#include "core/json/JsonMembers.h"

#include <utility>

namespace tandrel::agents {

namespace {

// Depth is 1 at the top map, so with maxNesting 64 the 64th level passes and a 65th level throws
// FormatError.
void checkDepth(int depth)
{
    if (depth > ContextParser::maxNesting)
        throw FormatError("Operation nested deeper than " + std::to_string(ContextParser::maxNesting) + " levels");
}

// The context's list of operation wrappers, or null when it has none.
Json* operationsOf(Json& context)
{
    // A context that is not an object counts as having no operations rather than raising.
    if (!context.is_object())
        return nullptr;
    const auto found = context.find("operations");
    return found != context.end() && found->is_array() ? &*found : nullptr;
}

// A wrapper's map of operations, or null when it has none.
Json* anyOfOf(Json& wrapper)
{
    if (!wrapper.is_object())
        return nullptr;
    const auto found = wrapper.find("anyOf");
    return found != wrapper.end() && found->is_object() ? &*found : nullptr;
}

// The members of a map, reachable by place.
Json::object_t::Container& entriesOf(Json& map)
{
    // The underlying container is indexed by position, which lets a stored Place name an entry by
    // number instead of by key.
    return static_cast<Json::object_t::Container&>(map.get_ref<Json::object_t&>());
}

} // namespace

ContextParser::ContextParser(Json context)
    : m_context(std::move(context))
{
}

ContextParser ContextParser::fromYOXResponse(const api::YOXResponse& response)
{
    // Each operation gets its own wrapper under key "0", so every wrapper built here holds a
    // single entry.
    Json wrappers = Json::array();
    for (const auto& operation : response.context.operations) {
        // The list form is produced straight from the decoded record, so it holds plain JSON
        // values already; no round trip through text is needed.
        Json map = _ensureMapFromSerialized(api::writeListForm(operation));
        wrappers.push_back(Json{{"anyOf", Json{{"0", std::move(map)}}}});
    }
    return ContextParser(Json{{"operations", std::move(wrappers)}});
}

std::vector<std::string> ContextParser::getOperationsList() const
{
    std::vector<std::string> types;
    // Read straight from the context: already processed operations are still listed.
    const Json* operations = m_context.is_object() ? json::find(m_context, "operations") : nullptr;
    if (!operations || !operations->is_array())
        return types;
    for (const auto& wrapper : *operations) {
        const Json* anyOf = wrapper.is_object() ? json::find(wrapper, "anyOf") : nullptr;
        if (!anyOf || !anyOf->is_object())
            continue;
        for (const auto& [index, operation] : anyOf->items()) {
            if (!operation.is_object())
                continue;
            // An operation without "operationType" is skipped here and is never indexed either.
            if (auto type = json::optional<std::string>(operation, "operationType"))
                types.push_back(std::move(*type));
        }
    }
    return types;
}

ContextParser::TypeIndex ContextParser::indexByType()
{
    TypeIndex index;
    Json* operations = operationsOf(m_context);
    if (!operations)
        return index;
    // Positions are recorded rather than pointers. w is the wrapper's index and e is the entry's
    // place in its anyOf map.
    for (std::size_t w = 0; w < operations->size(); ++w) {
        Json* anyOf = anyOfOf((*operations)[w]);
        if (!anyOf)
            continue;
        const auto& entries = entriesOf(*anyOf);
        for (std::size_t e = 0; e < entries.size(); ++e) {
            const Json& operation = entries[e].second;
            if (!operation.is_object())
                continue;
            const Json* type = json::find(operation, "operationType");
            // Only text types are indexed, so an operation whose type is missing or not text can
            // never be extracted.
            if (type && type->is_string())
                index[type->get_ref<const std::string&>()].places.push_back(Place{w, e});
        }
    }
    return index;
}

std::optional<Json> ContextParser::extractOperationData(const std::string& operationType)
{
    // Built once and never rebuilt. Extraction only adds "processed" inside an operation and
    // leaves the lists and anyOf maps unchanged, so the stored places stay valid.
    if (!m_byType)
        m_byType = indexByType();
    const auto found = m_byType->find(operationType);
    if (found == m_byType->end())
        return std::nullopt;
    Queue& queue = found->second;
    Json& operations = *operationsOf(m_context);
    // next advances past every place it looks at, so each place is checked once. For example, if
    // the first of three places arrived already processed, the first call skips it and returns the
    // second.
    while (queue.next < queue.places.size()) {
        const Place place = queue.places[queue.next++];
        Json& operation = entriesOf(*anyOfOf(operations[place.wrapper]))[place.entry].second;
        const Json* processed = json::find(operation, "processed");
        if (processed && processed->is_boolean() && processed->get<bool>())
            continue;
        // Marked before flattening. If flattening throws, the operation stays processed and the
        // queue has moved on, so it is not offered again.
        operation["processed"] = true;
        return flattenJson(operation);
    }
    return std::nullopt;
}

Json ContextParser::flattenJson(const Json& map, const std::string& prefix)
{
    std::vector<json::Member> members;
    // The top map counts as depth 1 for checkDepth.
    flattenInto(map, prefix, members, 1);
    return json::objectOfMembers(members);
}

void ContextParser::flattenInto(const Json& map, const std::string& prefix, std::vector<json::Member>& out, int depth)
{
    checkDepth(depth);
    if (!map.is_object())
        json::throwNotObject("operation", map);
    for (const auto& [key, value] : map.items()) {
        // Prefix "track" and key "gain" give "track.gain"; a top-level key stays as it is.
        std::string fullKey = prefix.empty() ? key : prefix + "." + key;
        if (value.is_object()) {
            flattenInto(value, fullKey, out, depth + 1);
        } else if (value.is_array() && !value.empty()) {
            // The match is on the local key, so "track.preset" also becomes a map. Any other list
            // keeps only its last item: [1, 2, 3] gives 3.
            if (key == "preset" || key == "updateType")
                out.emplace_back(std::move(fullKey), structuredMap(value, depth + 1));
            else
                out.emplace_back(std::move(fullKey), value.back());
        } else if (value.is_array()) {
            // An empty list is null, even under "preset" or "updateType".
            out.emplace_back(std::move(fullKey), nullptr);
        } else {
            out.emplace_back(std::move(fullKey), value);
        }
    }
}

Json ContextParser::_extractStructuredMap(const Json& list)
{
    // Starts at depth 1, as a top-level list.
    return structuredMap(list, 1);
}

Json ContextParser::structuredMap(const Json& list, int depth)
{
    std::vector<json::Member> members;
    structuredInto(list, members, depth);
    return json::objectOfMembers(members);
}

void ContextParser::structuredInto(const Json& list, std::vector<json::Member>& out, int depth)
{
    checkDepth(depth);
    if (!list.is_array())
        throw FormatError(std::string("Expected a list but got ") + json::typeName(list));
    const std::size_t size = list.size();
    std::size_t i = 0;
    while (i < size) {
        const Json& item = list[i];
        // A nested list is merged into the same output and uses one slot. For example, ["a", 1,
        // ["b", 2], "c", 3] gives {a: 1, b: 2, c: 3}.
        if (item.is_array()) {
            structuredInto(item, out, depth + 1);
            i += 1;
            continue;
        }
        // A lone trailing item has no value and is dropped.
        if (i + 1 >= size)
            break;
        // A pair whose key is not text is skipped as a whole: [5, "x", "a", 1] gives {a: 1}.
        if (item.is_string()) {
            const Json& value = list[i + 1];
            // A list in value position becomes a nested map instead of being merged.
            out.emplace_back(item.get_ref<const std::string&>(),
                             value.is_array() ? structuredMap(value, depth + 1) : value);
        }
        i += 2;
    }
}

Json ContextParser::_ensureMapFromSerialized(const Json& value)
{
    // A map is returned unchanged.
    if (value.is_object())
        return value;
    if (!value.is_array())
        throw FormatError(std::string("Unexpected serialized type: ") + json::typeName(value));
    std::vector<json::Member> members;
    members.reserve(value.size() / 2);
    // Pairs are read two at a time, so an odd item at the end is dropped: ["a", 1, "b"] gives {a:
    // 1}. Unlike structuredInto, a non-text key throws here, and value lists are kept as they are.
    for (std::size_t i = 0; i + 1 < value.size(); i += 2) {
        const Json& key = value[i];
        if (!key.is_string())
            throw FormatError(std::string("Expected String key but got ") + json::typeName(key));
        members.emplace_back(key.get_ref<const std::string&>(), value[i + 1]);
    }
    return json::objectOfMembers(members);
}

} // namespace tandrel::agents
