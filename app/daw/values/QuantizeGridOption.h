#pragma once

#include "core/json/EnumTable.h"
#include "daw/values/TextConversion.h"

#include <array>
#include <string>
#include <string_view>

namespace tandrel {

// Variants of a quantize grid's note value.
enum class QuantizeGridOption { normal, dotted, triplet };

constexpr auto enumTable(QuantizeGridOption)
{
    using E = QuantizeGridOption;
    return std::array{
        EnumEntry<E>{E::normal, "normal", "QuantizeGridOption.normal"},
        EnumEntry<E>{E::dotted, "dotted", "QuantizeGridOption.dotted"},
        EnumEntry<E>{E::triplet, "triplet", "QuantizeGridOption.triplet"},
    };
}

std::string toString(QuantizeGridOption option);

// "normal", "dotted" or "triplet" exactly; otherwise normal with the line
// "Invalid quantize grid option: <text>, defaulting to normal".
TextConversion<QuantizeGridOption> readQuantizeGridOption(std::string_view text);
QuantizeGridOption quantizeGridOptionFromString(std::string_view text);

} // namespace tandrel
