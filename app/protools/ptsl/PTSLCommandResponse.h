#pragma once

#include "protools/ptsl/CommandStatusType.h"

#include <cstdint>
#include <string>

namespace tandrel::ptsl {

// One PTSL answer as the application sees it, after the native record has been given back.
struct PTSLCommandResponse {
    std::string taskId;
    std::int32_t commandId = 0;
    CommandStatusType status = CommandStatusType::Failed;
    // Percent as Pro Tools reports it; not clamped here.
    std::int32_t progress = 0;
    std::string responseBodyJson;
    std::string responseErrorJson;

    bool operator==(const PTSLCommandResponse&) const = default;

    std::string toString() const;
};

} // namespace tandrel::ptsl
