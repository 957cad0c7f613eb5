/*
 * Turns each DawSimControl gRPC call into one DawSimulator call. Wire messages are converted with
 * fromWire and toWire, and the simulator does the work. Every method returns OK except RunScript,
 * which fails when the simulator gives no answer.
 */
#include "ControlService.h"

#include "ControlWire.h"

namespace tandrel::dawsim {

ControlService::ControlService(DawSimulator& simulator)
    : m_simulator(simulator)
{
}

grpc::Status ControlService::Inject(grpc::ServerContext*, const wire::InjectRequest* request,
                                    wire::Empty*)
{
    // Answers keep their wire order and are handed to inject together for the one command id.
    std::vector<SimAnswer> answers;
    for (const auto& answer : request->answers())
        answers.push_back(fromWire(answer));
    m_simulator.inject(request->command_id(), std::move(answers));
    return grpc::Status::OK;
}

grpc::Status ControlService::InjectScript(grpc::ServerContext*,
                                          const wire::InjectScriptRequest* request, wire::Empty*)
{
    std::vector<ScriptAnswer> answers;
    for (const auto& answer : request->answers())
        answers.push_back(fromWire(answer));
    m_simulator.injectScript(request->name(), std::move(answers));
    return grpc::Status::OK;
}

grpc::Status ControlService::Log(grpc::ServerContext*, const wire::Empty*, wire::LogReply* reply)
{
    // Both logs go into one reply: the requests first, then the scripts.
    for (const auto& request : m_simulator.requestLog())
        toWire(request, reply->add_requests());
    for (const auto& script : m_simulator.scriptLog())
        toWire(script, reply->add_scripts());
    return grpc::Status::OK;
}

grpc::Status ControlService::State(grpc::ServerContext*, const wire::Empty*, wire::StateReply* reply)
{
    // The state travels as JSON text in a single string field.
    reply->set_json(dumpJson(m_simulator.state()));
    return grpc::Status::OK;
}

grpc::Status ControlService::SetHostReady(grpc::ServerContext*,
                                          const wire::SetHostReadyRequest* request, wire::Empty*)
{
    m_simulator.setHostReady(request->ready());
    return grpc::Status::OK;
}

grpc::Status ControlService::SetLaunchResult(grpc::ServerContext*,
                                             const wire::SetLaunchResultRequest* request,
                                             wire::Empty*)
{
    m_simulator.setLaunchResult(request->launched());
    return grpc::Status::OK;
}

grpc::Status ControlService::Reset(grpc::ServerContext*, const wire::Empty*, wire::Empty*)
{
    m_simulator.reset();
    return grpc::Status::OK;
}

grpc::Status ControlService::RunScript(grpc::ServerContext*, const wire::RunScriptRequest* request,
                                       wire::ScriptAnswer* reply)
{
    // The repeated args are copied in order into the argument list runScript takes.
    const auto answer = m_simulator.runScript(request->name(), {request->args().begin(), request->args().end()});
    // An empty answer from runScript becomes the shuttingDown() status rather than OK with an
    // empty reply.
    if (!answer)
        return shuttingDown();
    toWire(*answer, reply);
    return grpc::Status::OK;
}

} // namespace tandrel::dawsim
