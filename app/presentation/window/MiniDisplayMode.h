#pragma once

#include "core/json/EnumTable.h"

#include <array>

namespace tandrel {

// How much of the mini window the content takes.
enum class MiniDisplayMode { regular, large };

constexpr auto enumTable(MiniDisplayMode)
{
    return std::array{EnumEntry<MiniDisplayMode>{MiniDisplayMode::regular, "regular"},
                      EnumEntry<MiniDisplayMode>{MiniDisplayMode::large, "large"}};
}

} // namespace tandrel
