#pragma once

#include "core/json/EnumTable.h"
#include "core/json/Json.h"
#include "core/json/JsonCodec.h"

#include <charconv>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

// Writes a record's compact JSON text straight into a string, without building the JSON tree
// first: the session snapshot of a large session holds tens of thousands of small objects, and
// building then dumping them costs more than everything else the turn does. The text is the one
// json::dumpSafe(recordToJson(...)) gives; values of types with a codec of their own (dates,
// timeline locations) go through that codec.

namespace tandrel::agents::jsontext {

void appendString(std::string& out, std::string_view text);

template <class T>
void append(std::string& out, const T& value);

// Writes each field as the record's JSON does; `overrides(key)` may write a field's value itself
// and return true.
template <JsonRecord R, class Override>
void appendRecord(std::string& out, const R& record, Override&& overrides)
{
    out += '{';
    bool first = true;
    std::apply(
        [&](const auto&... fields) {
            (
                [&](const auto& f) {
                    const auto& value = record.*(f.member);
                    using T = std::remove_cvref_t<decltype(value)>;
                    if constexpr (IsOptional<T>::value) {
                        if (f.rule == FieldRule::OmitIfAbsent && !value)
                            return;
                    }
                    if (!first)
                        out += ',';
                    first = false;
                    appendString(out, f.key);
                    out += ':';
                    if (!overrides(f.key))
                        append(out, value);
                }(fields),
                ...);
        },
        R::jsonFields());
    out += '}';
}

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class T>
void append(std::string& out, const T& value)
{
    if constexpr (std::is_same_v<T, bool>) {
        out += value ? "true" : "false";
    } else if constexpr (std::is_integral_v<T>) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        out.append(digits, end);
    } else if constexpr (std::is_same_v<T, std::string>) {
        appendString(out, value);
    } else if constexpr (std::is_same_v<T, Json>) {
        out += json::dumpSafe(value);
    } else if constexpr (IsOptional<T>::value) {
        if (value)
            append(out, *value);
        else
            out += "null";
    } else if constexpr (IsVector<T>::value) {
        out += '[';
        bool first = true;
        for (const auto& element : value) {
            if (!first)
                out += ',';
            first = false;
            append(out, element);
        }
        out += ']';
    } else if constexpr (TabledEnum<T>) {
        appendString(out, enumName(value));
    } else if constexpr (JsonRecord<T>) {
        appendRecord(out, value, [](std::string_view) { return false; });
    } else {
        // Reals and values with a codec of their own: exactly what the codec writes.
        out += json::dumpSafe(JsonCodec<T>::write(value));
    }
}

} // namespace tandrel::agents::jsontext
