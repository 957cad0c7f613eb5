#pragma once

#include "agents/runtime/SessionPass.h"
#include "core/costs/AgentSessionRepository.h"
#include "core/costs/CostsRepository.h"
#include "core/costs/ModelCostsDatasource.h"
#include "core/costs/UsageCosts.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace tandrel {

// Reports each response's usage to the backend (without waiting for it), prices it with the
// built-in table and adds the costs to the session pass.
class CostsRepositoryImpl : public CostsRepository {
public:
    CostsRepositoryImpl(std::shared_ptr<agents::SessionPass> sessionPass,
                        std::shared_ptr<ModelCostsDatasource> modelCosts,
                        std::shared_ptr<AgentSessionRepository> agentSessions);

    // Completes normally whatever fails inside; failures are logged as warnings.
    QCoro::Task<void> onUsageDataAvailable(OpenAiUsage usage, std::string modelName, std::string responseId,
                                           std::string realtimeSessionId, std::int64_t sequenceNo) override;

    // The costs of one usage record at these prices.
    static UsageCosts calculateCosts(const OpenAiUsage& usage, const ModelCosts& prices);
    // Tokens at a price per million, rounded; nothing for no tokens.
    static double tokenCost(std::int64_t tokens, double pricePerMillion);
    // Cents for a cent or more, millionths below, so small costs do not round away to nothing.
    static double roundCost(double value);

private:
    std::shared_ptr<agents::SessionPass> sessionPass_;
    std::shared_ptr<ModelCostsDatasource> modelCosts_;
    std::shared_ptr<AgentSessionRepository> agentSessions_;
    // Models already reported as missing from the table; each is warned about once.
    std::set<std::string> unpricedModels_;
};

} // namespace tandrel
