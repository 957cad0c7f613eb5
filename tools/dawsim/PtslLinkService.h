#pragma once

#include "DawSimulator.h"

#include "ptsl_link.grpc.pb.h"

namespace tandrel::dawsim {

// The PTSL side of the simulator: what the client library talks to.
class PtslLinkService final : public tandrel::ptsllink::PtslLink::Service {
public:
    explicit PtslLinkService(DawSimulator& simulator);

    grpc::Status Send(grpc::ServerContext* context, const tandrel::ptsllink::LinkRequest* request,
                      tandrel::ptsllink::LinkResponse* response) override;
    grpc::Status LaunchHost(grpc::ServerContext* context,
                            const tandrel::ptsllink::LaunchRequest* request,
                            tandrel::ptsllink::LaunchReply* reply) override;

private:
    DawSimulator& m_simulator;
};

} // namespace tandrel::dawsim
