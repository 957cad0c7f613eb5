#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tandrel::dawsim {

// A PTSL request as the simulator received it.
struct LoggedRequest {
    std::int32_t commandId = 0;
    std::string body;
    std::string sessionId;

    bool operator==(const LoggedRequest&) const = default;
};

// An AppleScript run as the simulator received it.
struct LoggedScript {
    std::string name;
    std::vector<std::string> args;

    bool operator==(const LoggedScript&) const = default;
};

} // namespace tandrel::dawsim
