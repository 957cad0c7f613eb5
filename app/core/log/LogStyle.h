#pragma once

#include "core/log/LogLevel.h"

#include <string>
#include <string_view>

namespace tandrel::logstyle {

// The 256-colour foreground sequence of a level; empty for debug (left uncoloured).
std::string colourStart(LogLevel level);
inline constexpr std::string_view colourReset = "\x1B[0m";

// The text wrapped in the level's colour; unchanged for debug.
std::string coloured(LogLevel level, std::string_view text);

} // namespace tandrel::logstyle
