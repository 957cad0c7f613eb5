#pragma once

#include "core/json/EnumTable.h"

#include <array>
#include <string>
#include <string_view>

namespace tandrel {

// The edit window's edit mode.
enum class EditMode { slip, spot, grid, shuffle };

constexpr auto enumTable(EditMode)
{
    using E = EditMode;
    return std::array{
        EnumEntry<E>{E::slip, "slip", "EditMode.slip"},
        EnumEntry<E>{E::spot, "spot", "EditMode.spot"},
        EnumEntry<E>{E::grid, "grid", "EditMode.grid"},
        EnumEntry<E>{E::shuffle, "shuffle", "EditMode.shuffle"},
    };
}

std::string toString(EditMode mode);

// The value whose name equals the text, ignoring case; slip otherwise.
EditMode editModeFromString(std::string_view text);

} // namespace tandrel
