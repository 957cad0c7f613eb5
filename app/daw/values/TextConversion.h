#pragma once

#include <string>

namespace tandrel {

// An enum read from outside text by a converter that falls back instead of failing: the value,
// and the error line to log when the text was not understood (empty when it was).
template <class E>
struct TextConversion {
    E value;
    std::string fallbackLine;

    bool operator==(const TextConversion&) const = default;
};

// Logs the fallback line, if any, at error level.
void logConversionFallback(const std::string& fallbackLine);

// The converted value, logging the fallback line when there is one.
template <class E>
E takeLogged(const TextConversion<E>& conversion)
{
    logConversionFallback(conversion.fallbackLine);
    return conversion.value;
}

} // namespace tandrel
