/*
 * Declares the two zoom directions with their enum table. Each text form is the name with
 * "ZoomDimension." in front, and toString returns that text.
 */
#pragma once

#include "core/json/EnumTable.h"

#include <array>
#include <string>
#include <string_view>

namespace tandrel {

// The directions of the edit window's zoom.
enum class ZoomDimension { vertical, horizontal };

constexpr auto enumTable(ZoomDimension)
{
    using E = ZoomDimension;
    return std::array{
        EnumEntry<E>{E::vertical, "vertical", "ZoomDimension.vertical"},
        EnumEntry<E>{E::horizontal, "horizontal", "ZoomDimension.horizontal"},
    };
}

std::string toString(ZoomDimension dimension);

} // namespace tandrel
