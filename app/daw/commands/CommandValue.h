#pragma once

#include "core/json/EnumTable.h"
#include "core/json/Json.h"
#include "core/json/JsonCodec.h"

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// How the value of a command result is named, written as text and turned into JSON.
// Shared by CommandResult's text form and its JSON view so both treat values alike.

namespace tandrel::command_value {

template <class T>
concept HasToJson = requires(const T& v) {
    { v.toJson() } -> std::convertible_to<Json>;
};

template <class T>
concept HasToString = requires(const T& v) {
    { v.toString() } -> std::convertible_to<std::string>;
};

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
    using Element = T;
};

template <class T>
concept Scalar = std::is_same_v<T, bool> || std::is_arithmetic_v<T> || std::is_same_v<T, std::string>;

namespace detail {

// The unqualified type name the compiler gives, without namespaces.
template <class T>
std::string_view compilerTypeName()
{
    std::string_view pretty = __PRETTY_FUNCTION__;
    const auto start = pretty.find("T = ");
    if (start == std::string_view::npos)
        return "value";
    pretty.remove_prefix(start + 4);
    const auto end = pretty.find_first_of(";]");
    if (end != std::string_view::npos)
        pretty = pretty.substr(0, end);
    const auto lastColon = pretty.rfind("::");
    if (lastColon != std::string_view::npos)
        pretty.remove_prefix(lastColon + 2);
    return pretty;
}

std::string numberText(double value);

} // namespace detail

template <class T>
std::string typeName()
{
    if constexpr (std::is_void_v<T>)
        return "void";
    else if constexpr (std::is_same_v<T, bool>)
        return "bool";
    else if constexpr (std::is_integral_v<T>)
        return "int";
    else if constexpr (std::is_floating_point_v<T>)
        return "double";
    else if constexpr (std::is_same_v<T, std::string>)
        return "String";
    else if constexpr (std::is_same_v<T, Json>)
        return "Map<String, dynamic>";
    else if constexpr (IsVector<T>::value)
        return "List<" + typeName<typename IsVector<T>::Element>() + ">";
    else
        return std::string(detail::compilerTypeName<T>());
}

template <TabledEnum E>
std::string enumDefaultText(E value)
{
    return typeName<E>() + "." + std::string(enumName(value));
}

// The text form of a value, as logs show it.
template <class T>
std::string text(const T& value)
{
    if constexpr (std::is_same_v<T, std::string>)
        return value;
    else if constexpr (std::is_same_v<T, bool>)
        return value ? "true" : "false";
    else if constexpr (std::is_integral_v<T>)
        return std::to_string(value);
    else if constexpr (std::is_floating_point_v<T>)
        return detail::numberText(static_cast<double>(value));
    else if constexpr (std::is_same_v<T, Json>)
        return json::dumpSafe(value);
    else if constexpr (HasToString<T>)
        return value.toString();
    else if constexpr (TabledEnum<T>) {
        // Enums without a text of their own print as Type.name.
        for (const auto& entry : tandrel::detail::enumTableStorage<T>)
            if (entry.value == value)
                return entry.text.empty() ? enumDefaultText(value) : std::string(entry.text);
        return enumDefaultText(value);
    } else if constexpr (IsVector<T>::value) {
        std::string out = "[";
        bool first = true;
        for (const auto& element : value) {
            if (!first)
                out += ", ";
            first = false;
            out += text(element);
        }
        return out + "]";
    } else if constexpr (HasToJson<T>)
        return json::dumpSafe(value.toJson());
    else if constexpr (JsonRecord<T>)
        return json::dumpSafe(recordToJson(value));
    else
        return "Instance of '" + typeName<T>() + "'";
}

template <class T>
std::string text(const std::optional<T>& value)
{
    return value ? text(*value) : std::string("null");
}

// True when the value has a JSON form of its own (a record or value type with toJson).
template <class T>
constexpr bool hasJsonForm()
{
    return HasToJson<T> || JsonRecord<T>;
}

template <class T>
Json ownJson(const T& value)
{
    if constexpr (HasToJson<T>)
        return value.toJson();
    else
        return recordToJson(value);
}

// An element of a listed result: its JSON form where it has one; a value without one (or whose
// conversion fails) is kept as plain JSON data.
template <class T>
Json element(const T& value)
{
    if constexpr (hasJsonForm<T>()) {
        try {
            return ownJson(value);
        } catch (const std::exception&) {
            return text(value);
        }
    } else if constexpr (Scalar<T> || std::is_same_v<T, Json>)
        return value;
    else if constexpr (TabledEnum<T>)
        return std::string(enumName(value));
    else if constexpr (IsVector<T>::value) {
        Json out = Json::array();
        for (const auto& inner : value)
            out.push_back(element(inner));
        return out;
    } else
        return text(value);
}

// The JSON view of a query's value (see CommandResult::dataToJson).
template <class T>
Json dataToJson(const std::optional<T>& result)
{
    if (!result)
        return Json::object();
    const T& value = *result;
    if constexpr (std::is_same_v<T, Json>) {
        if (value.is_object())
            return value;
        if (value.is_array())
            return Json{{"result", value}};
        if (value.is_null())
            return Json::object();
        return Json{{"value", value}};
    } else if constexpr (IsVector<T>::value) {
        return Json{{"result", element(value)}};
    } else if constexpr (Scalar<T>) {
        return Json{{"value", value}};
    } else if constexpr (TabledEnum<T>) {
        return Json{{"value", std::string(enumName(value))}};
    } else {
        if constexpr (hasJsonForm<T>()) {
            try {
                Json own = ownJson(value);
                if (own.is_object())
                    return own;
                return Json{{"result", std::move(own)}};
            } catch (const std::exception&) {
            }
        }
        return Json{{"result", text(value)}};
    }
}

} // namespace tandrel::command_value
