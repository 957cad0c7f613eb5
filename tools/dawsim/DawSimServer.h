#pragma once

#include "ControlService.h"
#include "DawSimulator.h"
#include "PtslLinkService.h"

#include <grpcpp/grpcpp.h>

#include <memory>

namespace tandrel::dawsim {

// Serves the PTSL link and the control service on one loopback port.
class DawSimServer {
public:
    explicit DawSimServer(DawSimulator& simulator);
    ~DawSimServer();

    // Listens on 127.0.0.1:port (0 picks a free port); returns the port, or 0 when it cannot bind.
    int start(int port);
    void stop();

private:
    DawSimulator& m_simulator;
    PtslLinkService m_link;
    ControlService m_control;
    std::unique_ptr<grpc::Server> m_server;
};

} // namespace tandrel::dawsim
