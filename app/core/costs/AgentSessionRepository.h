#pragma once

#include "core/json/Json.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <string>

namespace tandrel {

// Reports the token usage of realtime responses to the backend's billing.
class AgentSessionRepository {
public:
    virtual ~AgentSessionRepository() = default;

    // `usage` is the realtime service's usage record as JSON, sent on unchanged.
    virtual QCoro::Task<void> onUsageDataAvailable(Json usage, std::string responseId, std::int64_t sequenceNo,
                                                   std::string sessionId) = 0;
};

} // namespace tandrel
