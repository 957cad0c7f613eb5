/*
 * Converts quantize grid options to their table text and reads them back from exact enum names,
 * falling back to normal with a message instead of failing.
 */
#include "QuantizeGridOption.h"

namespace tandrel {

std::string toString(QuantizeGridOption value)
{
    return std::string(enumText(value));
}

TextConversion<QuantizeGridOption> readQuantizeGridOption(std::string_view text)
{
    // Names are matched exactly, case included.
    if (auto value = enumFromName<QuantizeGridOption>(text))
        return {*value, {}};
    return {QuantizeGridOption::normal, "Invalid quantize grid option: " + std::string(text) + ", defaulting to normal"};
}

QuantizeGridOption quantizeGridOptionFromString(std::string_view text)
{
    // Callers that want the message instead of a log line call readQuantizeGridOption directly.
    return takeLogged(readQuantizeGridOption(text));
}

} // namespace tandrel
