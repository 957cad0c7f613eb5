/*
 * Returns a DAWType's table text; the single entry gives "protools".
 */
#include "DAWType.h"

namespace tandrel {

std::string toString(DAWType value)
{
    return std::string(enumText(value));
}

} // namespace tandrel
