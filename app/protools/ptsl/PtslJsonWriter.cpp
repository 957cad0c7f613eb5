/*
 * Strips empty lists and turns JSON into text. withoutEmptyLists rebuilds each object without the
 * members that hold an empty array, and recurses into arrays, so an empty array inside an array or
 * at the top level is kept. Both text forms use json::dumpSafe.
 */
#include "PtslJsonWriter.h"

namespace tandrel::ptsl {

Json withoutEmptyLists(Json value)
{
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (it.value().is_array() && it.value().empty())
                continue;
            out[it.key()] = withoutEmptyLists(std::move(it.value()));
        }
        return out;
    }
    if (value.is_array()) {
        for (auto& element : value)
            element = withoutEmptyLists(std::move(element));
    }
    return value;
}

std::string indentedJson(const Json& value)
{
    return json::dumpSafe(value, 2);
}

std::string compactJson(const Json& value)
{
    return json::dumpSafe(value);
}

} // namespace tandrel::ptsl
