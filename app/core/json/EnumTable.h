#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tandrel {

// One row of an enum's table: the value, its name (as code and JSON know it) and its text form
// (a wire or display text; the name when the table gives none).
template <class E>
struct EnumEntry {
    E value;
    std::string_view name;
    std::string_view text = {};

    constexpr std::string_view textOrName() const { return text.empty() ? name : text; }
};

// Every enum declares its table once, next to the enum, as a function found by argument lookup:
//   constexpr auto enumTable(TrackType) { return std::array{ EnumEntry<TrackType>{...}, ... }; }
// The rows are in declaration order; everything below is derived from it.
template <class E>
concept TabledEnum = std::is_enum_v<E> && requires(E e) { enumTable(e); };

namespace detail {
template <TabledEnum E>
inline constexpr auto enumTableStorage = enumTable(E{});
}

template <TabledEnum E>
constexpr std::string_view enumName(E value)
{
    for (const auto& entry : detail::enumTableStorage<E>)
        if (entry.value == value)
            return entry.name;
    return {};
}

template <TabledEnum E>
constexpr std::string_view enumText(E value)
{
    for (const auto& entry : detail::enumTableStorage<E>)
        if (entry.value == value)
            return entry.textOrName();
    return {};
}

template <TabledEnum E>
constexpr std::optional<E> enumFromName(std::string_view name)
{
    for (const auto& entry : detail::enumTableStorage<E>)
        if (entry.name == name)
            return entry.value;
    return std::nullopt;
}

template <TabledEnum E>
constexpr std::optional<E> enumFromText(std::string_view text)
{
    for (const auto& entry : detail::enumTableStorage<E>)
        if (entry.textOrName() == text)
            return entry.value;
    return std::nullopt;
}

template <TabledEnum E>
constexpr std::size_t enumIndex(E value)
{
    const auto& table = detail::enumTableStorage<E>;
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].value == value)
            return i;
    return table.size();
}

template <TabledEnum E>
std::vector<E> enumValues()
{
    std::vector<E> values;
    for (const auto& entry : detail::enumTableStorage<E>)
        values.push_back(entry.value);
    return values;
}

} // namespace tandrel
