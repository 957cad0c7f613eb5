/*
 * Exposes the simulator over gRPC: Send passes each request's command id, body and session id to
 * DawSimulator::answer and copies the answer into the reply, and LaunchHost reports the
 * simulator's launch outcome.
 */
#include "PtslLinkService.h"

#include "ControlWire.h"

namespace tandrel::dawsim {

PtslLinkService::PtslLinkService(DawSimulator& simulator)
    : m_simulator(simulator)
{
}

grpc::Status PtslLinkService::Send(grpc::ServerContext*, const tandrel::ptsllink::LinkRequest* request,
                                   tandrel::ptsllink::LinkResponse* response)
{
    const auto given = m_simulator.answer({request->command_id(), request->body(), request->session_id()});
    // No answer means the simulator is stopping, so the call fails with the shutting-down status
    // instead of a reply.
    if (!given)
        return shuttingDown();
    const SimAnswer& answer = *given;
    response->set_task_id(answer.taskId);
    // An answer naming no command echoes the request's own.
    response->set_command_id(answer.commandId.value_or(request->command_id()));
    response->set_status(answer.status);
    response->set_progress(answer.progress);
    response->set_body(answer.body);
    response->set_error(answer.error);
    return grpc::Status::OK;
}

grpc::Status PtslLinkService::LaunchHost(grpc::ServerContext*, const tandrel::ptsllink::LaunchRequest*,
                                         tandrel::ptsllink::LaunchReply* reply)
{
    // The launch outcome rides in the reply; the call itself always succeeds.
    reply->set_launched(m_simulator.launchHost());
    return grpc::Status::OK;
}

} // namespace tandrel::dawsim
