/*
 * Gives a record mode's table text, and its enum name as JSON.
 */
#include "RecordMode.h"

namespace tandrel {

std::string toString(RecordMode value)
{
    return std::string(enumText(value));
}

Json toJson(RecordMode value)
{
    return std::string(enumName(value));
}

} // namespace tandrel
