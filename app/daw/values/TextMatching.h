#pragma once

#include "core/json/EnumTable.h"

#include <optional>
#include <string>
#include <string_view>

namespace tandrel {

// ASCII lower case; other bytes pass through (every text we match against is ASCII).
std::string asciiLower(std::string_view text);

bool equalsIgnoringCase(std::string_view a, std::string_view b);

// The value whose name equals the text, ignoring ASCII case.
template <TabledEnum E>
std::optional<E> enumFromNameIgnoringCase(std::string_view text)
{
    for (const auto& entry : detail::enumTableStorage<E>)
        if (equalsIgnoringCase(entry.name, text))
            return entry.value;
    return std::nullopt;
}

} // namespace tandrel
