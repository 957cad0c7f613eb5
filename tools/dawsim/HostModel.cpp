/*
 * Holds the simulated host's state: a readiness flag, the outcome the next launch should have, a
 * count of launch attempts and the registered connections, each with a random session id. Tests
 * use setLaunchResult to script start-up failures; registerConnection appends and
 * isRegisteredSession looks ids up; toJson snapshots all of it.
 */
#include "HostModel.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace tandrel::dawsim {

HostModel::HostModel()
    : m_random(std::random_device{}())
{
}

bool HostModel::hostReady() const
{
    return m_hostReady;
}

void HostModel::setHostReady(bool ready)
{
    m_hostReady = ready;
}

bool HostModel::launch()
{
    // Every attempt is counted, failed ones too, and a failed launch leaves the ready flag as it
    // was.
    ++m_launchCount;
    if (m_launchResult)
        m_hostReady = true;
    return m_launchResult;
}

void HostModel::setLaunchResult(bool launched)
{
    m_launchResult = launched;
}

std::string HostModel::registerConnection(std::string companyName, std::string applicationName)
{
    std::string id = newSessionId();
    // No check for an existing company and application pair, so each call adds a new connection.
    m_connections.push_back({id, std::move(companyName), std::move(applicationName)});
    return id;
}

bool HostModel::isRegisteredSession(const std::string& sessionId) const
{
    // A linear scan over the connections, so an empty list means no session is registered.
    return std::any_of(m_connections.begin(), m_connections.end(),
                       [&](const Connection& c) { return c.sessionId == sessionId; });
}

const std::vector<Connection>& HostModel::connections() const
{
    return m_connections;
}

Json HostModel::toJson() const
{
    Json connections = Json::array();
    for (const auto& c : m_connections)
        connections.push_back({{"session_id", c.sessionId},
                               {"company_name", c.companyName},
                               {"application_name", c.applicationName}});
    return {{"host_ready", m_hostReady},
            {"launch_result", m_launchResult},
            {"launch_count", m_launchCount},
            {"connections", std::move(connections)}};
}

// A random version-4 UUID, as the host hands out.
std::string HostModel::newSessionId()
{
    // high fills the first three groups and low the last two; the masks and ors force the version
    // and variant bits a version-4 UUID carries.
    const std::uint64_t high = (m_random() & 0xffffffffffff0fffULL) | 0x0000000000004000ULL;
    const std::uint64_t low = (m_random() & 0x3fffffffffffffffULL) | 0x8000000000000000ULL;
    // 36 characters of 8-4-4-4-12 hex groups, plus the terminating null.
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx",
                  static_cast<unsigned>(high >> 32), static_cast<unsigned>((high >> 16) & 0xffff),
                  static_cast<unsigned>(high & 0xffff), static_cast<unsigned>(low >> 48),
                  static_cast<unsigned long long>(low & 0xffffffffffffULL));
    return text;
}

} // namespace tandrel::dawsim
