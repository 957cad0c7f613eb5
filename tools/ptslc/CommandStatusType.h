#pragma once

#include <cstdint>

namespace PTSLC_CPP {

// A task's state as the host reports it. The fixed underlying type lets codes outside this
// list pass through untouched.
enum class CommandStatusType : std::int32_t {
    NoResponseReceived = -1,
    Queued = 0,
    Pending = 1,
    InProgress = 2,
    Completed = 3,
    Failed = 4,
    WaitingForUserInput = 5,
    CompletedWithBadResponse = 6,
    FailedWithBadErrorResponse = 7,
};

} // namespace PTSLC_CPP
