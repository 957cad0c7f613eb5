#pragma once

#include "core/json/EnumTable.h"

#include <QSizeF>

#include <array>
#include <string>

namespace tandrel {

// How much of the mini window the content takes.
enum class MiniDisplayMode { regular, large };

constexpr auto enumTable(MiniDisplayMode)
{
    return std::array{EnumEntry<MiniDisplayMode>{MiniDisplayMode::regular, "regular"},
                      EnumEntry<MiniDisplayMode>{MiniDisplayMode::large, "large"}};
}

// The content size of the mini window (below the title bar), in logical pixels.
inline QSizeF miniDisplayModeSize(MiniDisplayMode mode)
{
    return mode == MiniDisplayMode::large ? QSizeF(300, 300) : QSizeF(200, 200);
}

// "MiniDisplayMode.regular"
inline std::string toString(MiniDisplayMode mode)
{
    return "MiniDisplayMode." + std::string(enumName(mode));
}

} // namespace tandrel
