/*
 * Copies every field between the protobuf control messages and the simulator's plain values, in
 * both directions. SimAnswer conversions recurse through nested poll answers. shuttingDown()
 * supplies the status for a delayed call that a stop cut short.
 */
#include "ControlWire.h"

namespace tandrel::dawsim {

SimAnswer fromWire(const wire::Answer& wire)
{
    SimAnswer answer;
    answer.status = wire.status();
    answer.progress = wire.progress();
    answer.taskId = wire.task_id();
    answer.body = wire.body();
    answer.error = wire.error();
    answer.delayMs = wire.delay_ms();
    // The command id is copied only when present, so an absent id stays an empty optional;
    // DawSimulator::answer later fills it with the request's own id.
    if (wire.has_command_id())
        answer.commandId = wire.command_id();
    // Each poll is itself an Answer and goes through this same function, so polls nested to any
    // depth carry over.
    for (const auto& poll : wire.polls())
        answer.polls.push_back(fromWire(poll));
    return answer;
}

void toWire(const SimAnswer& answer, wire::Answer* wire)
{
    wire->set_status(answer.status);
    wire->set_progress(answer.progress);
    wire->set_task_id(answer.taskId);
    wire->set_body(answer.body);
    wire->set_error(answer.error);
    wire->set_delay_ms(answer.delayMs);
    // An unset optional leaves the field absent on the wire, which fromWire reads back as unset.
    if (answer.commandId)
        wire->set_command_id(*answer.commandId);
    for (const auto& poll : answer.polls)
        toWire(poll, wire->add_polls());
}

ScriptAnswer fromWire(const wire::ScriptAnswer& wire)
{
    // The braces fill ScriptAnswer in its member order, so this order must match that declaration.
    return {wire.exit_code(), wire.stdout_text(), wire.stderr_text(), wire.delay_ms()};
}

void toWire(const ScriptAnswer& answer, wire::ScriptAnswer* wire)
{
    wire->set_exit_code(answer.exitCode);
    wire->set_stdout_text(answer.stdoutText);
    wire->set_stderr_text(answer.stderrText);
    wire->set_delay_ms(answer.delayMs);
}

LoggedRequest fromWire(const wire::LoggedRequest& wire)
{
    return {wire.command_id(), wire.body(), wire.session_id()};
}

void toWire(const LoggedRequest& request, wire::LoggedRequest* wire)
{
    wire->set_command_id(request.commandId);
    wire->set_body(request.body);
    wire->set_session_id(request.sessionId);
}

LoggedScript fromWire(const wire::LoggedScript& wire)
{
    return {wire.name(), {wire.args().begin(), wire.args().end()}};
}

void toWire(const LoggedScript& script, wire::LoggedScript* wire)
{
    wire->set_name(script.name);
    for (const auto& arg : script.args)
        wire->add_args(arg);
}

grpc::Status shuttingDown()
{
    return {grpc::StatusCode::UNAVAILABLE, "The DAW simulator is shutting down"};
}

} // namespace tandrel::dawsim
