#pragma once

#include <span>
#include <string_view>

namespace tandrel {

// One row of the interface text table. A rich row has a highlighted part between `text` (the
// plain piece before it) and `after`; `builder` names the caller's builder for that part.
struct TextRow {
    std::string_view key;
    std::string_view text;
    std::string_view builder = {};
    std::string_view part = {};
    std::string_view after = {};

    constexpr bool rich() const { return !builder.empty(); }
};

// Every text the screens show, English only, in the order of the flat lookup.
std::span<const TextRow> textTable();

} // namespace tandrel
