/*
 * Declares the host's answer as six fields that are fixed at construction and read through
 * getters.
 */
#pragma once

#include "ptslc/CommandId.h"
#include "ptslc/CommandStatusType.h"

#include <cstdint>
#include <string>

namespace PTSLC_CPP {

// One answer of the host, as it came: nothing is checked or clamped.
class CppPTSLResponse {
public:
    // A default-built response reads as NoResponseReceived, with progress 0 and empty strings.
    CppPTSLResponse() = default;
    CppPTSLResponse(std::string taskId, CommandId commandId, CommandStatusType status,
                    std::int32_t progress, std::string responseBodyJson,
                    std::string responseErrorJson);

    const std::string& GetTaskId() const;
    CommandId GetCommandId() const;
    CommandStatusType GetStatus() const;
    std::int32_t GetProgress() const;
    const std::string& GetResponseBodyJson() const;
    const std::string& GetResponseErrorJson() const;

private:
    std::string m_taskId;
    // Value-initialising this gives 0, which is the number of CreateSession.
    CommandId m_commandId{};
    CommandStatusType m_status = CommandStatusType::NoResponseReceived;
    std::int32_t m_progress = 0;
    std::string m_responseBodyJson;
    std::string m_responseErrorJson;
};

} // namespace PTSLC_CPP
