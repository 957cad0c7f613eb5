/*
 * Declares a gRPC service whose handlers each forward to the one DawSimulator given at
 * construction. It owns no state of its own, so the log, state and injected answers it reports all
 * live in that simulator.
 */
#pragma once

#include "DawSimulator.h"

#include "dawsim_control.grpc.pb.h"

namespace tandrel::dawsim {

// The tests' handle on the simulator (and the osascript stand-in's way in).
class ControlService final : public wire::DawSimControl::Service {
public:
    explicit ControlService(DawSimulator& simulator);

    grpc::Status Inject(grpc::ServerContext*, const wire::InjectRequest*, wire::Empty*) override;
    grpc::Status InjectScript(grpc::ServerContext*, const wire::InjectScriptRequest*,
                              wire::Empty*) override;
    grpc::Status Log(grpc::ServerContext*, const wire::Empty*, wire::LogReply*) override;
    grpc::Status State(grpc::ServerContext*, const wire::Empty*, wire::StateReply*) override;
    grpc::Status SetHostReady(grpc::ServerContext*, const wire::SetHostReadyRequest*,
                              wire::Empty*) override;
    grpc::Status SetLaunchResult(grpc::ServerContext*, const wire::SetLaunchResultRequest*,
                                 wire::Empty*) override;
    grpc::Status Reset(grpc::ServerContext*, const wire::Empty*, wire::Empty*) override;
    grpc::Status RunScript(grpc::ServerContext*, const wire::RunScriptRequest*,
                           wire::ScriptAnswer*) override;

private:
    // Held by reference and not owned: the simulator must outlive the service and every call still
    // in flight.
    DawSimulator& m_simulator;
};

} // namespace tandrel::dawsim
