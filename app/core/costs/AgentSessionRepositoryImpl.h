#pragma once

#include "api/YoxApi.h"
#include "core/costs/AgentSessionRepository.h"

#include <chrono>
#include <functional>
#include <memory>

namespace tandrel {

// Sends each usage record to POST /billing/usage as one increment of the "realtime" channel.
// The report runs in the background of a conversation: a failure is a logged warning and goes
// no further, and nothing is retried.
class AgentSessionRepositoryImpl : public AgentSessionRepository {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    explicit AgentSessionRepositoryImpl(std::shared_ptr<YoxApi> api, Clock now = std::chrono::system_clock::now);

    QCoro::Task<void> onUsageDataAvailable(Json usage, std::string responseId, std::int64_t sequenceNo,
                                           std::string sessionId) override;

    // The backend counts a report once per key, so a resent report is not billed twice.
    static std::string idempotencyKey(const std::string& sessionId, const std::string& responseId,
                                      std::int64_t sequenceNo);

private:
    std::shared_ptr<YoxApi> api_;
    Clock now_;
};

} // namespace tandrel
