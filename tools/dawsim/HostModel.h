#pragma once

#include "SimJson.h"

#include <random>
#include <string>
#include <vector>

namespace tandrel::dawsim {

// One registered PTSL connection.
struct Connection {
    std::string sessionId;
    std::string companyName;
    std::string applicationName;

    bool operator==(const Connection&) const = default;
};

// What the simulated host knows: whether it is up, who registered. The open session (tracks,
// clips, transport) joins it as the command handlers grow.
class HostModel {
public:
    HostModel();

    bool hostReady() const;
    void setHostReady(bool ready);

    // Starting the DAW: succeeds (and makes the host ready) unless told to fail.
    bool launch();
    void setLaunchResult(bool launched);

    // Returns the new connection's session id.
    std::string registerConnection(std::string companyName, std::string applicationName);
    bool isRegisteredSession(const std::string& sessionId) const;
    const std::vector<Connection>& connections() const;

    Json toJson() const;

private:
    std::string newSessionId();

    bool m_hostReady = true;
    bool m_launchResult = true;
    int m_launchCount = 0;
    std::vector<Connection> m_connections;
    std::mt19937_64 m_random;
};

} // namespace tandrel::dawsim
