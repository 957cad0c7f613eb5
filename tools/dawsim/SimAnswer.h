#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tandrel::dawsim {

// One answer of the simulated host to a PTSL request (see dawsim_control.proto).
struct SimAnswer {
    std::int32_t status = 3; // Completed
    std::int32_t progress = 100;
    std::string taskId;
    std::string body;
    std::string error;
    std::int32_t delayMs = 0;
    std::optional<std::int32_t> commandId; // the request's when unset
    std::vector<SimAnswer> polls;          // non-empty: the answer starts a task

    bool operator==(const SimAnswer&) const = default;
};

} // namespace tandrel::dawsim
