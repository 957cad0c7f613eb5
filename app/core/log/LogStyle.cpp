/*
 * Maps each log level to an ANSI 256-colour foreground escape sequence and wraps text in it,
 * closing with colourReset so the colour does not run into the following text.
 */
#include "LogStyle.h"

namespace tandrel::logstyle {

std::string colourStart(LogLevel level)
{
    int colour = -1;
    switch (level) {
    case LogLevel::trace: colour = 244; break;
    case LogLevel::debug: break;
    case LogLevel::info: colour = 12; break;
    case LogLevel::warning: colour = 208; break;
    case LogLevel::error: colour = 196; break;
    case LogLevel::fatal: colour = 199; break;
    case LogLevel::off: break;
    }
    // Debug and off leave colour at -1, so they get an empty start and coloured() passes their
    // text through unchanged.
    if (colour < 0)
        return {};
    return "\x1B[38;5;" + std::to_string(colour) + "m";
}

std::string coloured(LogLevel level, std::string_view text)
{
    const std::string start = colourStart(level);
    if (start.empty())
        return std::string(text);
    std::string out;
    out.reserve(start.size() + text.size() + colourReset.size());
    out.append(start).append(text).append(colourReset);
    return out;
}

} // namespace tandrel::logstyle
