/*
 * Gives a playback mode's table text, or its enum name as the JSON value.
 */
#include "PlaybackMode.h"

namespace tandrel {

std::string toString(PlaybackMode value)
{
    return std::string(enumText(value));
}

Json toJson(PlaybackMode value)
{
    return std::string(enumName(value));
}

} // namespace tandrel
