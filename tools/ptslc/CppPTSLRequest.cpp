/*
 * Stores a request's command id and JSON body. After TakeRequestBodyJson has moved the body out,
 * GetRequestBodyJson no longer returns it.
 */
#include "ptslc/CppPTSLRequest.h"

#include <utility>

namespace PTSLC_CPP {

CppPTSLRequest::CppPTSLRequest(CommandId commandId, std::string requestBodyJson)
    : m_commandId(commandId)
    , m_requestBodyJson(std::move(requestBodyJson))
{
}

CommandId CppPTSLRequest::GetCommandId() const
{
    return m_commandId;
}

const std::string& CppPTSLRequest::GetRequestBodyJson() const
{
    return m_requestBodyJson;
}

// This can be called only once to get the body; later calls return the moved-from string.
std::string CppPTSLRequest::TakeRequestBodyJson()
{
    return std::move(m_requestBodyJson);
}

} // namespace PTSLC_CPP
