// A Retry-After header's value as the HTTP client, the secret fetch and the exporters read it:
// delay-seconds or an HTTP-date, anything else nothing. A wait is never negative, and a plain
// count is read as itself.

#include "FuzzSupport.h"

#include "core/http/RetryAfter.h"

#include <charconv>

using namespace tandrel;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = fuzz::textOf(data, size);
    const auto wait = retryAfterDelay(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    if (!wait)
        return 0;
    require(wait->count() >= 0, "a negative wait", text);
    long long count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error == std::errc() && end == text.data() + text.size())
        require(wait->count() == count, "a count is not read as itself", text);
    return 0;
}
