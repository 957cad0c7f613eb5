/*
 * Returns an EditModeOption's table text, such as "EditModeOption.layeredEditing".
 */
#include "EditModeOption.h"

namespace tandrel {

std::string toString(EditModeOption value)
{
    return std::string(enumText(value));
}

} // namespace tandrel
