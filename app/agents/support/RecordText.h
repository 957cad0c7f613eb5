#pragma once

#include "core/json/Json.h"
#include "core/json/JsonCodec.h"

#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace tandrel::agents {

// The text of one value inside a record's text form: texts as they are, absent values as "null",
// everything else as its JSON text.
inline std::string valueText(const Json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_null())
        return "null";
    return json::dumpSafe(value);
}

// "Name(field: value, field: value)", the fields in their JSON order, each under its JSON key.
template <JsonRecord R>
std::string recordText(std::string_view name, const R& record)
{
    std::string out(name);
    out += '(';
    bool first = true;
    std::apply(
        [&](const auto&... fields) {
            (
                [&](const auto& f) {
                    using T = std::remove_cvref_t<decltype(record.*(f.member))>;
                    if (!first)
                        out += ", ";
                    first = false;
                    out += f.key;
                    out += ": ";
                    out += valueText(JsonCodec<T>::write(record.*(f.member)));
                }(fields),
                ...);
        },
        R::jsonFields());
    out += ')';
    return out;
}

// The length of a text as the model counts characters: code points, not bytes.
inline std::size_t characterCount(std::string_view text)
{
    std::size_t count = 0;
    for (const unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++count;
    return count;
}

} // namespace tandrel::agents
