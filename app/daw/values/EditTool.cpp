/*
 * Converts EditTool to its table text and back. Names match ignoring case, and any other text
 * gives selector.
 */
#include "EditTool.h"

#include "daw/values/TextMatching.h"

namespace tandrel {

std::string toString(EditTool value)
{
    return std::string(enumText(value));
}

EditTool editToolFromString(std::string_view text)
{
    return enumFromNameIgnoringCase<EditTool>(text).value_or(EditTool::selector);
}

} // namespace tandrel
