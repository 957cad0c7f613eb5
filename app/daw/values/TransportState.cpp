/*
 * Gives a transport state's text form from its enum table, such as "TransportState.playing".
 */
#include "TransportState.h"

namespace tandrel {

std::string toString(TransportState value)
{
    return std::string(enumText(value));
}

} // namespace tandrel
