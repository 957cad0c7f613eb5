#pragma once

#include "core/json/EnumTable.h"

#include <array>
#include <string>
#include <string_view>

namespace tandrel {

// The supported DAWs (Pro Tools only).
enum class DAWType { protools };

constexpr auto enumTable(DAWType)
{
    using E = DAWType;
    return std::array{
        EnumEntry<E>{E::protools, "protools", "protools"},
    };
}

// "protools".
std::string toString(DAWType type);

} // namespace tandrel
