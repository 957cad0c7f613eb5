/*
 * Converts timeline location kinds to and from text through the shared enum table. An unknown name
 * raises ArgumentError instead of falling back to a default.
 */
#include "TimelineLocationType.h"

#include "core/errors/AppError.h"
#include "daw/values/TextMatching.h"

namespace tandrel {

std::string toString(TimelineLocationType type)
{
    return std::string(enumText(type));
}

TimelineLocationType timelineLocationTypeFromString(std::string_view text)
{
    if (auto type = enumFromNameIgnoringCase<TimelineLocationType>(text))
        return *type;
    throw ArgumentError("Unknown timeline location type: " + std::string(text));
}

} // namespace tandrel
