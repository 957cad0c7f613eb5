#pragma once

#include "SimJson.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tandrel::dawsim {

// One PTSL request as a handler sees it.
struct CommandRequest {
    std::int32_t commandId = 0;
    std::string body;
    std::string sessionId;

    // The body as JSON; nothing when it is empty or not JSON.
    std::optional<Json> json() const { return parseJson(body); }
};

} // namespace tandrel::dawsim
