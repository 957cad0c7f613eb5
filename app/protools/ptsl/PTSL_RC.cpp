/*
 * fromValue scans the enum table for an exact match and raises on any other number. toString puts
 * the type name before the enumerator's table name.
 */
#include "PTSL_RC.h"

#include "core/errors/AppError.h"

namespace tandrel::ptsl {

PTSL_RC PTSL_RCExtension::fromValue(std::uint32_t value)
{
    for (const auto code : enumValues<PTSL_RC>())
        if (static_cast<std::uint32_t>(code) == value)
            return code;
    throw ArgumentError("Unknown value for PTSL_RC: " + std::to_string(value));
}

std::string toString(PTSL_RC code)
{
    return "PTSL_RC." + std::string(enumName(code));
}

} // namespace tandrel::ptsl
