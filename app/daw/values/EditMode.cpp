/*
 * Converts EditMode to its table text and back. Names match without regard to case, and any other
 * text gives slip.
 */
#include "EditMode.h"

#include "daw/values/TextMatching.h"

namespace tandrel {

std::string toString(EditMode value)
{
    return std::string(enumText(value));
}

EditMode editModeFromString(std::string_view text)
{
    return enumFromNameIgnoringCase<EditMode>(text).value_or(EditMode::slip);
}

} // namespace tandrel
