#include "DawSimServer.h"

#include <chrono>
#include <string>

namespace tandrel::dawsim {

DawSimServer::DawSimServer(DawSimulator& simulator)
    : m_simulator(simulator)
    , m_link(simulator)
    , m_control(simulator)
{
}

DawSimServer::~DawSimServer()
{
    stop();
}

int DawSimServer::start(int port)
{
    grpc::ServerBuilder builder;
    int boundPort = 0;
    builder.AddListeningPort("127.0.0.1:" + std::to_string(port), grpc::InsecureServerCredentials(),
                             &boundPort);
    // A second simulator must not share a port silently.
    builder.AddChannelArgument(GRPC_ARG_ALLOW_REUSEPORT, 0);
    // Pro Tools takes large request bodies; the client sends up to 256 MiB, so the host must too.
    builder.SetMaxReceiveMessageSize(256 * 1024 * 1024);
    builder.RegisterService(&m_link);
    builder.RegisterService(&m_control);
    m_server = builder.BuildAndStart();
    if (!m_server || boundPort == 0) {
        m_server.reset();
        return 0;
    }
    return boundPort;
}

void DawSimServer::stop()
{
    if (!m_server)
        return;
    m_simulator.shutdown();
    // Connected clients keep a graceful shutdown waiting for its whole deadline, so give the
    // answers already under way only a moment.
    m_server->Shutdown(std::chrono::system_clock::now() + std::chrono::milliseconds(50));
    m_server->Wait();
    m_server.reset();
}

} // namespace tandrel::dawsim
