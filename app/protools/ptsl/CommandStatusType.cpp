/*
 * Converts the vendor's integer status codes to CommandStatusType by scanning the enum's table,
 * and formats a status name for messages.
 */
#include "CommandStatusType.h"

namespace tandrel::ptsl {

std::optional<CommandStatusType> CommandStatusTypeExtension::fromValue(std::int32_t code)
{
    // A linear search over the listed values: code -1 gives NoResponseReceived, while code 8
    // matches nothing and gives nullopt.
    for (const auto value : enumValues<CommandStatusType>())
        if (static_cast<std::int32_t>(value) == code)
            return value;
    return std::nullopt;
}

std::string toString(CommandStatusType status)
{
    return "CommandStatusType." + std::string(enumName(status));
}

} // namespace tandrel::ptsl
