#pragma once

#include "core/json/Json.h"
#include "core/json/JsonMembers.h"
#include "core/json/KeyedHash.h"

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tandrel::api {
struct YOXResponse;
}

namespace tandrel::agents {

// Turns the operations of a backend reply into operation data maps for the command factory.
// Holds {"operations": [{"anyOf": {"0": operation}}, ...]}; taking an operation out marks it
// "processed", so a parser serves one run.
class ContextParser {
public:
    // Maps and lists deeper than this are refused, like the reply's reader refuses them.
    static constexpr int maxNesting = 64;

    explicit ContextParser(Json context);

    // Each operation's first decoded member, in reply order, as a map of its list form.
    static ContextParser fromYOXResponse(const api::YOXResponse& response);

    // One operation type per operation, in reply order. A type that is not text raises.
    std::vector<std::string> getOperationsList() const;

    // The next operation of the type not taken yet, flattened and ending with "processed": true.
    std::optional<Json> extractOperationData(const std::string& operationType);

    // Nested maps become dotted keys; "preset" and "updateType" lists become maps; other lists
    // their last item, empty ones null.
    static Json flattenJson(const Json& map, const std::string& prefix = "");
    // A key, value, key, value ... list (nested lists merged in) as a map.
    static Json _extractStructuredMap(const Json& list);
    // A map as it is, or a key, value ... list paired up (a trailing item is dropped).
    static Json _ensureMapFromSerialized(const Json& value);

    const Json& context() const { return m_context; }

private:
    // Members are gathered in order and the object is built once at the end: assigning each into
    // an ordered object scans it, which over a large operation is quadratic.
    static void flattenInto(const Json& map, const std::string& prefix, std::vector<json::Member>& out, int depth);
    static void structuredInto(const Json& list, std::vector<json::Member>& out, int depth);
    static Json structuredMap(const Json& list, int depth);

    // An operation's wrapper in the list, and its place among that wrapper's "anyOf" entries.
    struct Place {
        std::size_t wrapper;
        std::size_t entry;
    };
    // One type's operations in reply order, and how many of them have been looked at.
    struct Queue {
        std::vector<Place> places;
        std::size_t next = 0;
    };
    using TypeIndex = std::unordered_map<std::string, Queue, json::KeyedStringHash, std::equal_to<>>;

    TypeIndex indexByType();

    Json m_context;
    // Made at the first extraction: looking for the next operation of a type from the start of the
    // list each time made taking all of a long reply's operations quadratic.
    std::optional<TypeIndex> m_byType;
};

} // namespace tandrel::agents
