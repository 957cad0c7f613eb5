#pragma once

#include <cstdint>
#include <string>

namespace PTSLC_CPP {

// Where the client connects and how long one call may take. A zero-initialised config means the
// defaults: the host on 127.0.0.1:31416 and 30 seconds per call.
struct ClientConfig {
    std::string address;
    std::int64_t deadlineMs = 0;
};

} // namespace PTSLC_CPP
