#pragma once

#include "core/json/EnumTable.h"
#include "core/json/Json.h"
#include "daw/values/TextConversion.h"

#include <array>
#include <string>
#include <string_view>

namespace tandrel {

// Sample bit depths.
enum class BitDepth { bit16, bit24, bit32Float };

constexpr auto enumTable(BitDepth)
{
    using E = BitDepth;
    return std::array{
        EnumEntry<E>{E::bit16, "bit16", "16"},
        EnumEntry<E>{E::bit24, "bit24", "24"},
        EnumEntry<E>{E::bit32Float, "bit32Float", "32"},
    };
}

// "16", "24", "32".
std::string toString(BitDepth depth);
// The JSON form of the value itself: its text form.
Json toJson(BitDepth depth);

// Contains "16" gives bit16, else "24" bit24, else bit32Float; a text without "32" either also
// carries the line "Invalid bit depth: <text>, defaulting to 32-bit float".
TextConversion<BitDepth> readBitDepth(std::string_view text);
// readBitDepth, logging its fallback line.
BitDepth bitDepthFromString(std::string_view text);

} // namespace tandrel
