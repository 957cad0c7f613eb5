#pragma once

#include "agents/runtime/AgentIntegration.h"
#include "agents/runtime/OrchestratorAgent.h"
#include "api/YoxApi.h"
#include "core/json/EnumTable.h"
#include "core/streams/Subscription.h"
#include "realtime/service/OpenAiService.h"
#include "realtime/service/ServiceTiming.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tandrel::realtime {

enum class OpenAISessionState { idle, initializing, ready, error };

constexpr auto enumTable(OpenAISessionState)
{
    using E = EnumEntry<OpenAISessionState>;
    return std::array{E{OpenAISessionState::idle, "idle"}, E{OpenAISessionState::initializing, "initializing"},
                      E{OpenAISessionState::ready, "ready"}, E{OpenAISessionState::error, "error"}};
}
constexpr std::string_view enumTypeName(OpenAISessionState) { return "OpenAISessionState"; }

// Fetches the realtime client secret from the backend (with retries), keeps it as the process-wide
// AuthToken, refreshes it before it expires and starts the orchestrator's conversation with it.
class OpenAIServiceImpl : public OpenAiService {
public:
    // The refresh never comes sooner or later than these, whatever expiry the backend gives.
    static constexpr std::chrono::milliseconds minRefreshDelay{10'000};
    static constexpr std::chrono::milliseconds maxRefreshDelay{24LL * 24 * 3600 * 1000};
    static constexpr int maxFetches = 5;
    // A throttled fetch waits as long as the backend's Retry-After asks, up to this.
    static constexpr std::chrono::seconds maxRetryAfter{300};
    // Waits between tries to bring a lost conversation back: 1, 2, 4 ... seconds up to this.
    static constexpr std::chrono::seconds maxReconnectDelay{60};
    // A secret with less than this left is fetched anew before a reconnect.
    static constexpr std::chrono::seconds staleSecretMargin{60};

    OpenAIServiceImpl(YoxApi& api, agents::AgentIntegration& agentIntegration, agents::OrchestratorAgent& orchestrator,
                      ServiceTiming timing = ServiceTiming::real());
    ~OpenAIServiceImpl() override;

    // Also keeps the conversation up while it is wanted: a failed connect or a lost conversation
    // tries again after 1, 2, 4 ... seconds, up to maxReconnectDelay. Only the first conversation
    // of a sign-in greets the user.
    QCoro::Task<void> connect() override;
    // Ends the conversation and its reconnects; the secret stays and keeps being refreshed.
    QCoro::Task<void> disconnect() override;
    BroadcastStream<agents::OpenAiConnectionState>& openAiConnectionState() override;

    // The user signed out: end the conversation, stop refreshing and reconnecting, forget the
    // client secret; the next sign-in is greeted again.
    QCoro::Task<void> signOut() override;

    // One fetch of the client secret; HTTP failures are retried after 1, 2, 4 and 8 s and the
    // fifth is raised; a secret that does not read or has already expired fails at once.
    QCoro::Task<void> getToken(int retryCount = 0);

    OpenAISessionState state() const { return state_; }
    agents::ConversationPhase phase() const { return phase_; }
    bool refreshScheduled() const;
    bool reconnectScheduled() const;

    // The model name of the latest fetch ("gpt-realtime" before the first); the tracer reads it.
    static std::string modelName();

    static std::chrono::seconds calculateRetryDelay(int retryCount);
    // 1, 2, 4 ... seconds for the n-th try (from 0), capped at maxReconnectDelay.
    static std::chrono::seconds reconnectDelay(int attempt);
    // 0.8 of the time left, clamped to [minRefreshDelay, maxRefreshDelay].
    static std::chrono::milliseconds refreshDelay(std::chrono::system_clock::duration remaining);

private:
    void handleConnectionState(agents::OpenAiConnectionState state);
    void updatePhase(agents::ConversationPhase phase);
    void setupTokenRefresh(std::chrono::system_clock::time_point expiresAt);
    void startRefreshTimer(std::chrono::milliseconds wait);
    QCoro::Task<void> refreshToken();
    // The road of connect: a secret (a new one unless `reuseSecret` and the current one is still
    // good), then the orchestrator. While the conversation is wanted a failure tries again later.
    QCoro::Task<void> openConversation(bool reuseSecret);
    void scheduleReconnect(bool reuseSecret);
    bool secretIsFresh() const;

    YoxApi& api_;
    agents::AgentIntegration& agentIntegration_;
    agents::OrchestratorAgent& orchestrator_;
    OpenAISessionState state_ = OpenAISessionState::idle;
    agents::ConversationPhase phase_ = agents::ConversationPhase::idle;
    ServiceTiming timing_;
    std::unique_ptr<OneShotTimer> reconnectTimer_;
    std::unique_ptr<OneShotTimer> refreshTimer_;
    Subscription connectionStateSubscription_;
    // Lets coroutines still suspended in a fetch see that the service is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // Bumped at sign-out, so a fetch already on its way does not bring the secret back.
    std::uint64_t signOutGeneration_ = 0;
    // Set by connect, cleared by disconnect and sign-out: a lost conversation is brought back
    // only while it is wanted.
    bool wanted_ = false;
    // The user is greeted once per sign-in: by the first conversation that opens, not by one
    // brought back after a drop.
    bool greetingOwed_ = true;
    int reconnectAttempts_ = 0;
    std::chrono::system_clock::time_point connectedAt_{};
    int refreshFailures_ = 0;
};

} // namespace tandrel::realtime
