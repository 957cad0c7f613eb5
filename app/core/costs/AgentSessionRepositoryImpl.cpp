#include "AgentSessionRepositoryImpl.h"

#include "api/entity/IsoDateTime.h"
#include "core/log/LogService.h"

#include <exception>
#include <utility>

namespace tandrel {

AgentSessionRepositoryImpl::AgentSessionRepositoryImpl(std::shared_ptr<YoxApi> api, Clock now)
    : api_(std::move(api)), now_(std::move(now))
{
}

std::string AgentSessionRepositoryImpl::idempotencyKey(const std::string& sessionId, const std::string& responseId,
                                                       std::int64_t sequenceNo)
{
    return "usage:" + sessionId + ":" + responseId + ":" + std::to_string(sequenceNo);
}

QCoro::Task<void> AgentSessionRepositoryImpl::onUsageDataAvailable(Json usage, std::string responseId,
                                                                   std::int64_t sequenceNo, std::string sessionId)
{
    // Held here so the report finishes even if the repository goes while the request is out.
    const std::shared_ptr<YoxApi> api = api_;
    try {
        UsageIncrementItemNetwork increment;
        increment.sessionId = sessionId;
        increment.sequenceNo = sequenceNo;
        increment.idempotencyKey = idempotencyKey(sessionId, responseId, sequenceNo);
        increment.provider = "openai";
        increment.model = "gpt-realtime";
        increment.timestamp = IsoDateTime::local(now_());
        increment.providerUsage = std::move(usage);
        UsageIngestRequestNetwork request;
        request.increments.push_back(std::move(increment));
        request.channel = "realtime";
        co_await api->sendUsage(std::move(request));
    } catch (...) {
        // The usage stays unbilled and the conversation goes on: a background report that fails
        // is not a crash. The error text names the route and status, never the request.
        LogService::warning("Unable to write usage for session " + sessionId, errorText(std::current_exception()));
    }
}

} // namespace tandrel
