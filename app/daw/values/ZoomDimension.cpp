/*
 * Gives a zoom dimension's text form from its enum table, such as "ZoomDimension.vertical".
 */
#include "ZoomDimension.h"

namespace tandrel {

std::string toString(ZoomDimension value)
{
    return std::string(enumText(value));
}

} // namespace tandrel
