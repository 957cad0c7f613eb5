/*
 * Converts an insert slot to text and reads it back strictly: unmatched text is logged as an error
 * and thrown rather than defaulted.
 */
#include "Insert.h"

#include "core/errors/AppError.h"
#include "core/log/LogService.h"
#include "daw/values/TextMatching.h"

namespace tandrel {

std::string toString(Insert insert)
{
    return std::string(enumText(insert));
}

Insert insertFromString(std::string_view text)
{
    if (auto insert = enumFromNameIgnoringCase<Insert>(text))
        return *insert;
    const auto message = "Invalid insert name: " + std::string(text);
    LogService::e(message);
    throw ArgumentError(message);
}

} // namespace tandrel
