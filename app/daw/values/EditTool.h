#pragma once

#include "core/json/EnumTable.h"

#include <array>
#include <string>
#include <string_view>

namespace tandrel {

// The edit window's tools.
enum class EditTool { zoomer, trim, selector, grabber, scrubber, pencil, smart };

constexpr auto enumTable(EditTool)
{
    using E = EditTool;
    return std::array{
        EnumEntry<E>{E::zoomer, "zoomer", "EditTool.zoomer"},
        EnumEntry<E>{E::trim, "trim", "EditTool.trim"},
        EnumEntry<E>{E::selector, "selector", "EditTool.selector"},
        EnumEntry<E>{E::grabber, "grabber", "EditTool.grabber"},
        EnumEntry<E>{E::scrubber, "scrubber", "EditTool.scrubber"},
        EnumEntry<E>{E::pencil, "pencil", "EditTool.pencil"},
        EnumEntry<E>{E::smart, "smart", "EditTool.smart"},
    };
}

std::string toString(EditTool tool);

// The value whose name equals the text, ignoring case; selector otherwise.
EditTool editToolFromString(std::string_view text);

} // namespace tandrel
