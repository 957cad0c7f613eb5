/*
 * Converts quantize grids to their table text and reads them back from enum names, falling back to
 * quarter with a message instead of failing.
 */
#include "QuantizeGrid.h"

namespace tandrel {

std::string toString(QuantizeGrid value)
{
    return std::string(enumText(value));
}

TextConversion<QuantizeGrid> readQuantizeGrid(std::string_view text)
{
    // Names are matched exactly, case included.
    if (auto value = enumFromName<QuantizeGrid>(text))
        return {*value, {}};
    // The fallback line is returned, not logged; quantizeGridFromString logs it through
    // takeLogged.
    return {QuantizeGrid::quarter, "Invalid quantize grid: " + std::string(text) + ", defaulting to quarter"};
}

QuantizeGrid quantizeGridFromString(std::string_view text)
{
    return takeLogged(readQuantizeGrid(text));
}

} // namespace tandrel
