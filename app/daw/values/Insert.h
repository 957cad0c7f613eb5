#pragma once

#include "core/json/EnumTable.h"

#include <array>
#include <string>
#include <string_view>

namespace tandrel {

// The ten insert slots of a track.
enum class Insert { A, B, C, D, E, F, G, H, I, J };

constexpr auto enumTable(Insert)
{
    using E = Insert;
    return std::array{
        EnumEntry<E>{E::A, "A", "Insert.A"},
        EnumEntry<E>{E::B, "B", "Insert.B"},
        EnumEntry<E>{E::C, "C", "Insert.C"},
        EnumEntry<E>{E::D, "D", "Insert.D"},
        EnumEntry<E>{E::E, "E", "Insert.E"},
        EnumEntry<E>{E::F, "F", "Insert.F"},
        EnumEntry<E>{E::G, "G", "Insert.G"},
        EnumEntry<E>{E::H, "H", "Insert.H"},
        EnumEntry<E>{E::I, "I", "Insert.I"},
        EnumEntry<E>{E::J, "J", "Insert.J"},
    };
}

std::string toString(Insert insert);

// The slot whose letter equals the text, ignoring case ("c" gives C). Otherwise logs and raises
// ArgumentError "Invalid insert name: <text>".
Insert insertFromString(std::string_view text);

} // namespace tandrel
