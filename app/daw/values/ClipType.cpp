/*
 * Gives a ClipType's display text from its enum table, such as "MIDI".
 */
#include "ClipType.h"

namespace tandrel {

std::string toString(ClipType value)
{
    return std::string(enumText(value));
}

} // namespace tandrel
