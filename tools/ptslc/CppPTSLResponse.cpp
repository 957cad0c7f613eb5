/*
 * Returns each field exactly as the constructor stored it, with no checks or conversion.
 */
#include "ptslc/CppPTSLResponse.h"

#include <utility>

namespace PTSLC_CPP {

// The strings are taken by value and moved into place, so a caller that passes them with std::move
// copies no bodies. An out-of-range status or command id is stored as it came.
CppPTSLResponse::CppPTSLResponse(std::string taskId, CommandId commandId, CommandStatusType status,
                                 std::int32_t progress, std::string responseBodyJson,
                                 std::string responseErrorJson)
    : m_taskId(std::move(taskId))
    , m_commandId(commandId)
    , m_status(status)
    , m_progress(progress)
    , m_responseBodyJson(std::move(responseBodyJson))
    , m_responseErrorJson(std::move(responseErrorJson))
{
}

const std::string& CppPTSLResponse::GetTaskId() const
{
    return m_taskId;
}

CommandId CppPTSLResponse::GetCommandId() const
{
    return m_commandId;
}

CommandStatusType CppPTSLResponse::GetStatus() const
{
    return m_status;
}

std::int32_t CppPTSLResponse::GetProgress() const
{
    return m_progress;
}

const std::string& CppPTSLResponse::GetResponseBodyJson() const
{
    return m_responseBodyJson;
}

const std::string& CppPTSLResponse::GetResponseErrorJson() const
{
    return m_responseErrorJson;
}

} // namespace PTSLC_CPP
