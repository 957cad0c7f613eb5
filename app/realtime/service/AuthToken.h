#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace tandrel::realtime {

// The realtime client secret. `value` is a credential: it never goes into a log line.
struct AuthToken {
    std::string value;
    std::chrono::system_clock::time_point expiresAt;
};

// The one process-wide client secret: absent until the first successful fetch, replaced by every
// later one, forgotten at sign-out. Read by the service's connect and by the orchestrator's
// controller when it connects the sub-agents. Event-loop thread only.
class AuthTokenStore {
public:
    static std::optional<AuthToken> current();
    static void replace(AuthToken token);
    static void clear();
};

} // namespace tandrel::realtime
