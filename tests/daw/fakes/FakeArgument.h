/*
 * Turns each argument type the recording facade sees into JSON. Scalars stay as themselves,
 * table-backed enums become their names, types with toJson() go through it, optionals become the
 * value or null, vectors are converted element by element, and two structs are written field by
 * field.
 */
#pragma once

#include "daw/commands/DAWFacade.h"

#include "core/json/EnumTable.h"
#include "core/json/Json.h"

#include <optional>
#include <string>
#include <vector>

// The JSON form in which the recording facade writes down a call's arguments.

namespace tandrel::test {

// Declared ahead of the other overloads so that nested shapes such as an optional vector resolve,
// because ordinary lookup in a template body finds only the declarations that come before it.
template <class T>
Json fakeArgument(const std::optional<T>& value);
template <class T>
Json fakeArgument(const std::vector<T>& values);

inline Json fakeArgument(const std::string& value) { return value; }
inline Json fakeArgument(bool value) { return value; }
inline Json fakeArgument(std::int64_t value) { return value; }
inline Json fakeArgument(double value) { return value; }

template <TabledEnum E>
Json fakeArgument(E value)
{
    return std::string(enumName(value));
}

template <class T>
    requires requires(const T& v) { v.toJson(); }
Json fakeArgument(const T& value)
{
    return value.toJson();
}

inline Json fakeArgument(const CreateSessionParams& params)
{
    return Json{{"sessionName", params.sessionName},
                {"sessionLocation", params.sessionLocation},
                {"fileType", std::string(enumName(params.fileType))},
                {"sampleRate", std::string(enumName(params.sampleRate))},
                {"bitDepth", std::string(enumName(params.bitDepth))}};
}

inline Json fakeArgument(const Plugin& plugin)
{
    // Only the plugin's category name is recorded.
    return Json{{"category", plugin.when([](PluginCategory category) { return std::string(enumName(category)); })}};
}

template <class T>
Json fakeArgument(const std::optional<T>& value)
{
    // An absent value is still written, as null, so the key is always present.
    return value ? fakeArgument(*value) : Json(nullptr);
}

template <class T>
Json fakeArgument(const std::vector<T>& values)
{
    Json out = Json::array();
    for (const auto& value : values)
        out.push_back(fakeArgument(value));
    return out;
}

} // namespace tandrel::test
