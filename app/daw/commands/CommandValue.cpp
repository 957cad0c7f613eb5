#include "CommandValue.h"

#include "core/json/RealText.h"

namespace tandrel::command_value::detail {

std::string numberText(double value)
{
    // A real number always shows it is one: 120.0, not 120; never in exponent form.
    return json::realText(value);
}

} // namespace tandrel::command_value::detail
