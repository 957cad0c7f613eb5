/*
 * Builds a failed answer: status 4, progress 0 and an error JSON of type and message, with the
 * body left at its default.
 */
#include "HostError.h"

#include "SimJson.h"

namespace tandrel::dawsim {

SimAnswer hostError(std::string_view type, std::string_view message)
{
    SimAnswer answer;
    answer.status = 4; // Failed
    answer.progress = 0;
    answer.error = dumpJson(Json{{"command_error_type", type}, {"command_error_message", message}});
    return answer;
}

} // namespace tandrel::dawsim
