/*
 * Prices the token usage of one realtime response and records it. onUsageDataAvailable first
 * starts the backend report as a detached coroutine, then looks up the model's prices, using the
 * default model's prices when the model is not listed. It passes the prices to calculateCosts and
 * adds the result as JSON to the session pass. calculateCosts builds the input and output sides
 * from per-token-kind costs. Each amount goes through roundCost, so sums are rounded again after
 * adding.
 */
#include "CostsRepositoryImpl.h"

#include "core/async/Detached.h"
#include "core/log/LogService.h"

#include <charconv>
#include <exception>
#include <system_error>
#include <utility>

namespace tandrel {

namespace {

// Keeps the repository alive until its report is done; it logs its own failures.
QCoro::Task<void> report(std::shared_ptr<AgentSessionRepository> repository, Json usage, std::string responseId,
                         std::int64_t sequenceNo, std::string sessionId)
{
    // The repository and all arguments are owned by this coroutine's frame, so the report does not
    // depend on the caller's locals or on the CostsRepositoryImpl.
    co_await repository->onUsageDataAvailable(std::move(usage), std::move(responseId), sequenceNo,
                                              std::move(sessionId));
}

// Missing token counts count as zero. Cached costs are filled only when the usage carries
// cached-token details, so the JSON leaves them out otherwise.
UsageCostDetails inputDetails(const OpenAiTokenDetails& tokens, const ModelCosts& prices)
{
    UsageCostDetails details;
    details.textCost = CostsRepositoryImpl::tokenCost(tokens.textTokens.value_or(0), prices.textInput);
    details.audioCost = CostsRepositoryImpl::tokenCost(tokens.audioTokens.value_or(0), prices.audioInput);
    if (const auto& cached = tokens.cachedTokensDetails) {
        CachedCostDetails cachedDetails;
        cachedDetails.textCost = CostsRepositoryImpl::tokenCost(cached->textTokens.value_or(0), prices.cachedTextInput);
        cachedDetails.audioCost
            = CostsRepositoryImpl::tokenCost(cached->audioTokens.value_or(0), prices.cachedAudioInput);
        // Each part is rounded before the sum, and the sum is rounded again.
        details.cachedCost = CostsRepositoryImpl::roundCost(cachedDetails.textCost + cachedDetails.audioCost);
        details.cachedCostDetails = cachedDetails;
    }
    return details;
}

UsageCostDetails outputDetails(const OpenAiTokenDetails& tokens, const ModelCosts& prices)
{
    UsageCostDetails details;
    details.textCost = CostsRepositoryImpl::tokenCost(tokens.textTokens.value_or(0), prices.textOutput);
    details.audioCost = CostsRepositoryImpl::tokenCost(tokens.audioTokens.value_or(0), prices.audioOutput);
    return details;
}

} // namespace

CostsRepositoryImpl::CostsRepositoryImpl(std::shared_ptr<agents::SessionPass> sessionPass,
                                         std::shared_ptr<ModelCostsDatasource> modelCosts,
                                         std::shared_ptr<AgentSessionRepository> agentSessions)
    : sessionPass_(std::move(sessionPass)), modelCosts_(std::move(modelCosts)), agentSessions_(std::move(agentSessions))
{
}

// Example: 0.0123 is at least a cent, so it becomes "0.01" and then 0.01; 0.0049 is below, keeps
// six places as "0.004900" and then becomes 0.0049.
double CostsRepositoryImpl::roundCost(double value)
{
    // Through decimal text, so 0.0099999 becomes exactly the double read from "0.010000".
    const int places = value >= 0.01 ? 2 : 6;
    // Fixed notation of the largest finite double with six decimals needs about 317 characters, so
    // any finite value fits.
    char buffer[400];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, places);
    if (written.ec != std::errc())
        return value; // only infinities and NaN are too wide, and they stay what they are
    double rounded = value;
    // rounded starts as value, so it stays unchanged if parsing fails.
    std::from_chars(buffer, written.ptr, rounded);
    return rounded;
}

// Example: 1500 tokens at 5.0 per million give 0.0075, below a cent, so six places keep it; 3000
// tokens at 20.0 give 0.06.
double CostsRepositoryImpl::tokenCost(std::int64_t tokens, double pricePerMillion)
{
    if (tokens == 0)
        return 0;
    return roundCost(static_cast<double>(tokens) * pricePerMillion / 1'000'000);
}

// Example: input text 0.0075 and audio 0.06 make inputCost 0.0675, which rounds to 0.07. A side
// without token details stays at 0 and its details stay absent.
UsageCosts CostsRepositoryImpl::calculateCosts(const OpenAiUsage& usage, const ModelCosts& prices)
{
    UsageCosts costs;
    if (usage.inputTokenDetails) {
        costs.inputCostDetails = inputDetails(*usage.inputTokenDetails, prices);
        // The cached cost is shown beside the input cost, not added to it.
        costs.inputCost = roundCost(costs.inputCostDetails->textCost + costs.inputCostDetails->audioCost);
    }
    if (usage.outputTokenDetails) {
        costs.outputCostDetails = outputDetails(*usage.outputTokenDetails, prices);
        costs.outputCost = roundCost(costs.outputCostDetails->textCost + costs.outputCostDetails->audioCost);
    }
    // Built from the already rounded sides and rounded once more.
    costs.totalCost = roundCost(costs.inputCost + costs.outputCost);
    return costs;
}

QCoro::Task<void> CostsRepositoryImpl::onUsageDataAvailable(OpenAiUsage usage, std::string modelName,
                                                            std::string responseId, std::string realtimeSessionId,
                                                            std::int64_t sequenceNo)
{
    try {
        // The report runs beside the pricing; nobody waits for it.
        runDetached(report(agentSessions_, usage.toJson(), responseId, sequenceNo, realtimeSessionId));

        std::optional<ModelCosts> prices = co_await modelCosts_->getModelCostsByName(modelName);
        if (!prices) {
            // Every realtime response lands here ("gpt-realtime" is not in the table): one warning
            // per model, then a quiet line per response.
            prices = modelCosts_->getDefaultModelCosts();
            const std::string fallback(ModelCostsDatasource::defaultModelName);
            // insert() reports true only the first time a name is added, so only the first
            // response of each unpriced model gives a warning.
            if (unpricedModels_.insert(modelName).second)
                LogService::warning("No prices for model " + modelName + ": its usage is priced as " + fallback);
            else
                LogService::debug("Usage of response " + responseId + " priced as " + fallback);
        }
        // prices always holds a value here: either the lookup found the model or the default was
        // filled in above.
        sessionPass_->addCost(calculateCosts(usage, *prices).toJson());
    } catch (...) {
        LogService::warning("Error processing usage data for costs", errorText(std::current_exception()));
    }
}

} // namespace tandrel
