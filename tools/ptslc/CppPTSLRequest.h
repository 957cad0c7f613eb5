#pragma once

#include "ptslc/CommandId.h"

#include <string>

namespace PTSLC_CPP {

// One request: a command id and its JSON body, sent unchanged.
class CppPTSLRequest {
public:
    CppPTSLRequest(CommandId commandId, std::string requestBodyJson);

    CommandId GetCommandId() const;
    const std::string& GetRequestBodyJson() const;
    // Moves the body out (the request keeps an empty one), for the one place that sends it.
    std::string TakeRequestBodyJson();

private:
    CommandId m_commandId;
    std::string m_requestBodyJson;
};

} // namespace PTSLC_CPP
