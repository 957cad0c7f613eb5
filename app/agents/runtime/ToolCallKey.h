#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace tandrel::agents {

// The key a tool call's span is opened and completed under: the id the model gave it, or, for a
// call that came without one, an id of its own. It is made once where the call arrives and
// carried to where the call is answered, so the span always ends, and two calls without ids never
// share a span. It names the span only: the output sent back keeps the model's call id as it was.
inline std::string toolCallKey(const std::optional<std::string>& id)
{
    if (id && !id->empty())
        return *id;
    static std::atomic<std::uint64_t> made{0};
    return "unknown-" + std::to_string(++made);
}

} // namespace tandrel::agents
