#pragma once

#include "realtime/entities/RealtimeEntities.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <string>

namespace tandrel {

// Prices the token usage of one realtime response, reports it to the backend and adds the costs
// to the session pass. Never fails: whatever goes wrong inside is logged there.
class CostsRepository {
public:
    virtual ~CostsRepository() = default;

    virtual QCoro::Task<void> onUsageDataAvailable(OpenAiUsage usage, std::string modelName, std::string responseId,
                                                   std::string realtimeSessionId, std::int64_t sequenceNo) = 0;
};

} // namespace tandrel
