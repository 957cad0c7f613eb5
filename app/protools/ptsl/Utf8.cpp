/*
 * Forwards the UTF-8 check in the ptsl namespace to the shared text implementation.
 */
#include "Utf8.h"

#include "core/text/Utf8.h"

namespace tandrel::ptsl {

bool isValidUtf8(std::string_view text)
{
    return tandrel::isValidUtf8(text);
}

} // namespace tandrel::ptsl
