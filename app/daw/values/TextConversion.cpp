/*
 * Logs a conversion's fallback line; an empty line means the text was understood, so nothing is
 * logged.
 */
#include "TextConversion.h"

#include "core/log/LogService.h"

namespace tandrel {

void logConversionFallback(const std::string& fallbackLine)
{
    if (!fallbackLine.empty())
        LogService::e(fallbackLine);
}

} // namespace tandrel
