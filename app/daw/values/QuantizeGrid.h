#pragma once

#include "core/json/EnumTable.h"
#include "daw/values/TextConversion.h"

#include <array>
#include <string>
#include <string_view>

namespace tandrel {

// Note values of a quantize grid.
enum class QuantizeGrid { whole, half, quarter, eighth, sixteenth, thirtySecond, sixtyFourth };

constexpr auto enumTable(QuantizeGrid)
{
    using E = QuantizeGrid;
    return std::array{
        EnumEntry<E>{E::whole, "whole", "QuantizeGrid.whole"},
        EnumEntry<E>{E::half, "half", "QuantizeGrid.half"},
        EnumEntry<E>{E::quarter, "quarter", "QuantizeGrid.quarter"},
        EnumEntry<E>{E::eighth, "eighth", "QuantizeGrid.eighth"},
        EnumEntry<E>{E::sixteenth, "sixteenth", "QuantizeGrid.sixteenth"},
        EnumEntry<E>{E::thirtySecond, "thirtySecond", "QuantizeGrid.thirtySecond"},
        EnumEntry<E>{E::sixtyFourth, "sixtyFourth", "QuantizeGrid.sixtyFourth"},
    };
}

std::string toString(QuantizeGrid grid);

// A value's exact name ("thirtySecond"); otherwise quarter with the line
// "Invalid quantize grid: <text>, defaulting to quarter".
TextConversion<QuantizeGrid> readQuantizeGrid(std::string_view text);
QuantizeGrid quantizeGridFromString(std::string_view text);

} // namespace tandrel
