/*
 * Converts track channel formats to text and JSON through the enum table. It reads names in any
 * case and falls back to unknown on anything it does not match.
 */
#include "TrackFormat.h"

#include "daw/values/TextMatching.h"

namespace tandrel {

std::string toString(TrackFormat format)
{
    return std::string(enumText(format));
}

Json toJson(TrackFormat format)
{
    return std::string(enumText(format));
}

TrackFormat trackFormatFromString(std::string_view text)
{
    return enumFromNameIgnoringCase<TrackFormat>(text).value_or(TrackFormat::unknown);
}

} // namespace tandrel
