/*
 * Answers three host commands against the shared HostState: a readiness flag from the host model,
 * a new connection registered there, and the next answer of a running task from the task table.
 * Each handler reads its own text members and returns the host's error answer instead of throwing,
 * so addHostCommands registers them without a guard.
 */
#include "HostCommands.h"

#include "HostError.h"

#include <string>

namespace tandrel::dawsim {

using PTSLC_CPP::CommandId;

namespace {

// Only the body is set; every other answer field keeps its default.
SimAnswer completed(const Json& body)
{
    SimAnswer answer;
    answer.body = dumpJson(body);
    return answer;
}

// A member that must be a text; nothing when it is missing or of another type.
std::optional<std::string> textMember(const std::optional<Json>& body, const char* key)
{
    // An absent or non-object body makes every member read as missing.
    if (!body || !body->is_object())
        return std::nullopt;
    const auto it = body->find(key);
    if (it == body->end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

SimAnswer hostReadyCheck(const CommandRequest&, HostState& state)
{
    return completed({{"is_host_ready", state.model.hostReady()}});
}

SimAnswer registerConnection(const CommandRequest& request, HostState& state)
{
    const auto body = request.json();
    const auto company = textMember(body, "company_name");
    const auto application = textMember(body, "application_name");
    // Both names are required, and registering the same pair twice yields two connections with
    // distinct ids.
    if (!company || !application)
        return hostError("PT_InvalidParameter",
                         "RegisterConnection needs company_name and application_name");
    return completed({{"session_id", state.model.registerConnection(*company, *application)}});
}

SimAnswer getTaskStatus(const CommandRequest& request, HostState& state)
{
    const auto taskId = textMember(request.json(), "task_id");
    if (!taskId)
        return hostError("PT_InvalidParameter", "GetTaskStatus needs task_id");
    // Unknown ids get their own error type, apart from a missing task_id.
    auto answer = state.tasks.poll(*taskId);
    if (!answer)
        return hostError("PT_UnknownTask", "Unknown task id: " + *taskId);
    return *answer;
}

} // namespace

void addHostCommands(CommandHandlerTable& table)
{
    table.add(CommandId::HostReadyCheck, hostReadyCheck);
    table.add(CommandId::RegisterConnection, registerConnection);
    table.add(CommandId::GetTaskStatus, getTaskStatus);
}

} // namespace tandrel::dawsim
