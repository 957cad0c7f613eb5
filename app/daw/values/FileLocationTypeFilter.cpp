/*
 * Converts the filter to its table text and back. Names match ignoring case, and unknown or empty
 * text gives allFiles.
 */
#include "FileLocationTypeFilter.h"

#include "daw/values/TextMatching.h"

namespace tandrel {

std::string toString(FileLocationTypeFilter value)
{
    return std::string(enumText(value));
}

FileLocationTypeFilter fileLocationTypeFilterFromString(std::string_view text)
{
    return enumFromNameIgnoringCase<FileLocationTypeFilter>(text).value_or(FileLocationTypeFilter::allFiles);
}

} // namespace tandrel
