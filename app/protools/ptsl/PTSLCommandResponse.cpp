/*
 * Builds a one-line debug text with every field. The body and error JSON are inserted raw, without
 * escaping or cutting.
 */
#include "PTSLCommandResponse.h"

namespace tandrel::ptsl {

std::string PTSLCommandResponse::toString() const
{
    return "PTSLCommandResponse(taskId: " + taskId + ", commandId: " + std::to_string(commandId)
         + ", status: " + ptsl::toString(status) + ", progress: " + std::to_string(progress)
         + ", responseBodyJson: " + responseBodyJson + ", responseErrorJson: " + responseErrorJson + ")";
}

} // namespace tandrel::ptsl
