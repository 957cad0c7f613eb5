/*
 * Returns the type's table text, such as "ExportAudioSourceType.bus".
 */
#include "ExportAudioSourceType.h"

namespace tandrel {

std::string toString(ExportAudioSourceType value)
{
    return std::string(enumText(value));
}

} // namespace tandrel
