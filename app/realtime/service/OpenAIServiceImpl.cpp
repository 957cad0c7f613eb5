#include "realtime/service/OpenAIServiceImpl.h"

#include "api/http/HttpError.h"
#include "core/async/Detached.h"
#include "core/errors/AppError.h"
#include "core/log/LogService.h"
#include "realtime/service/AuthToken.h"

#include <QDateTime>

#include <algorithm>
#include <exception>

namespace tandrel::realtime {

namespace {

using namespace std::chrono;

template <class E>
std::string dottedName(E value)
{
    return std::string(enumTypeName(value)) + "." + std::string(enumName(value));
}

std::string& modelNameSlot()
{
    static std::string name = "gpt-realtime";
    return name;
}

std::string localTimeText(system_clock::time_point when)
{
    const auto ms = duration_cast<milliseconds>(when.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
        .toStdString();
}

// Seconds since 1970 from the backend; the system clock counts nanoseconds in 64 bits, so an
// expiry after 2255 (or before 1970) does not read.
constexpr std::int64_t latestExpirySeconds = 9'000'000'000;

} // namespace

OpenAIServiceImpl::OpenAIServiceImpl(YoxApi& api, agents::AgentIntegration& agentIntegration,
                                     agents::OrchestratorAgent& orchestrator, ServiceTiming timing)
    : api_(api), agentIntegration_(agentIntegration), orchestrator_(orchestrator), timing_(std::move(timing))
{
    reconnectTimer_ = timing_.makeTimer();
    refreshTimer_ = timing_.makeTimer();
    connectionStateSubscription_ = orchestrator_.openAiConnectionStateStream().listen(
        [this](const agents::OpenAiConnectionState& state) { handleConnectionState(state); });
    agentIntegration_.setOnPhaseChanged([this](agents::ConversationPhase phase) { updatePhase(phase); });
}

OpenAIServiceImpl::~OpenAIServiceImpl()
{
    *alive_ = false;
    agentIntegration_.setOnPhaseChanged(nullptr);
}

BroadcastStream<agents::OpenAiConnectionState>& OpenAIServiceImpl::openAiConnectionState()
{
    return orchestrator_.openAiConnectionStateStream();
}

std::string OpenAIServiceImpl::modelName() { return modelNameSlot(); }

bool OpenAIServiceImpl::refreshScheduled() const { return refreshTimer_ && refreshTimer_->isActive(); }

bool OpenAIServiceImpl::reconnectScheduled() const { return reconnectTimer_ && reconnectTimer_->isActive(); }

seconds OpenAIServiceImpl::calculateRetryDelay(int retryCount)
{
    const int exponent = std::clamp(retryCount, 0, 9); // 2^9 already passes the upper bound
    return std::clamp(seconds(1LL << exponent), seconds(1), seconds(300));
}

seconds OpenAIServiceImpl::reconnectDelay(int attempt)
{
    // The fetch's own ladder, with the lower cap of a conversation that should come back soon.
    return std::min(calculateRetryDelay(attempt), maxReconnectDelay);
}

milliseconds OpenAIServiceImpl::refreshDelay(system_clock::duration remaining)
{
    const auto micros = duration_cast<microseconds>(remaining).count();
    const auto scaled = milliseconds(static_cast<std::int64_t>(static_cast<double>(micros) * 0.8 / 1000.0));
    return std::clamp(scaled, minRefreshDelay, maxRefreshDelay);
}

QCoro::Task<void> OpenAIServiceImpl::connect()
{
    // Wanted even while an attempt is under way: one begun before a sign-out opens again for this
    // sign-in instead of ending in nothing.
    wanted_ = true;
    if (state_ == OpenAISessionState::initializing) {
        LogService::w("Session initialization already in progress");
        co_return;
    }
    reconnectAttempts_ = 0;
    if (reconnectTimer_)
        reconnectTimer_->cancel();
    co_await openConversation(false);
}

QCoro::Task<void> OpenAIServiceImpl::openConversation(bool reuseSecret)
{
    state_ = OpenAISessionState::initializing;
    const std::shared_ptr<bool> alive = alive_;
    const std::uint64_t generation = signOutGeneration_;
    std::exception_ptr failure;
    try {
        LogService::i("Agent system initialized");
        if (!reuseSecret || !secretIsFresh())
            co_await getToken();
        if (!*alive)
            co_return;
        LogService::i("Got authentication token, connecting WebRTC...");
        const std::optional<AuthToken> token = AuthTokenStore::current();
        if (!token)
            throw StateError("No authentication token available");
        const bool greet = greetingOwed_;
        co_await orchestrator_.connect(token->value, greet);
        if (!*alive)
            co_return;
        if (greet && generation == signOutGeneration_)
            greetingOwed_ = false;
        if (!wanted_ || generation != signOutGeneration_) {
            // Signed out (or disconnected) while connecting: the microphone must not stay open.
            LogService::i("The conversation is no longer wanted; disconnecting");
            state_ = OpenAISessionState::idle;
            co_await orchestrator_.disconnect();
            if (*alive && wanted_)
                co_await openConversation(false); // signed in again meanwhile
            co_return;
        }
        LogService::i("Agent initialized");
        state_ = OpenAISessionState::ready;
        connectedAt_ = timing_.now();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !*alive)
        co_return;
    LogService::e("Failed to initialize session", errorText(failure));
    state_ = OpenAISessionState::error;
    if (!wanted_)
        co_return;
    // Signed out and in again while this attempt was under way: the new sign-in opens its own.
    if (generation != signOutGeneration_) {
        co_await openConversation(false);
        co_return;
    }
    // The backend or the realtime service may be back later: keep trying while signed in, with
    // a new secret, since the old one may be what failed.
    scheduleReconnect(false);
}

bool OpenAIServiceImpl::secretIsFresh() const
{
    const std::optional<AuthToken> token = AuthTokenStore::current();
    return token && token->expiresAt - timing_.now() > staleSecretMargin;
}

void OpenAIServiceImpl::scheduleReconnect(bool reuseSecret)
{
    if (!reconnectTimer_ || reconnectTimer_->isActive())
        return;
    const seconds wait = reconnectDelay(reconnectAttempts_++);
    LogService::i("Reconnecting in " + std::to_string(wait.count()) + " seconds...");
    reconnectTimer_->start(duration_cast<milliseconds>(wait), [this, reuseSecret] {
        if (!wanted_ || state_ == OpenAISessionState::initializing)
            return;
        runDetached(openConversation(reuseSecret));
    });
}

QCoro::Task<void> OpenAIServiceImpl::disconnect()
{
    wanted_ = false;
    if (reconnectTimer_)
        reconnectTimer_->cancel();
    co_await orchestrator_.disconnect();
}

QCoro::Task<void> OpenAIServiceImpl::signOut()
{
    ++signOutGeneration_;
    if (refreshTimer_)
        refreshTimer_->cancel();
    refreshFailures_ = 0;
    greetingOwed_ = true;
    AuthTokenStore::clear();
    co_await disconnect();
}

QCoro::Task<void> OpenAIServiceImpl::getToken(int retryCount)
{
    const std::shared_ptr<bool> alive = alive_;
    const std::uint64_t generation = signOutGeneration_;
    LogService::d("Fetching token from server (attempt " + std::to_string(retryCount + 1) + "/"
                  + std::to_string(maxFetches) + ")");

    std::optional<SessionResponseNetwork> reply;
    std::exception_ptr httpFailure;
    std::optional<seconds> retryAfter;
    try {
        reply = co_await api_.getSession();
    } catch (const HttpError& error) {
        httpFailure = std::current_exception();
        retryAfter = error.retryAfter();
    } catch (...) {
        if (*alive)
            LogService::e("Failed to get token", errorText(std::current_exception()));
        throw;
    }
    if (!*alive)
        throw StateError("The realtime service went away while fetching a client secret");

    if (httpFailure) {
        LogService::e("Failed to get token", errorText(httpFailure));
        if (retryCount + 1 >= maxFetches)
            std::rethrow_exception(httpFailure);
        // A throttling service's own wait, when it names one, within the ladder's bound.
        const seconds wait = retryAfter ? std::clamp(*retryAfter, seconds(1), maxRetryAfter)
                                        : calculateRetryDelay(retryCount);
        LogService::d("Retrying in " + std::to_string(wait.count()) + " seconds...");
        co_await timing_.sleep(duration_cast<milliseconds>(wait));
        if (!*alive)
            throw StateError("The realtime service went away while fetching a client secret");
        if (generation != signOutGeneration_)
            throw StateError("Signed out while fetching a client secret");
        co_await getToken(retryCount + 1);
        co_return;
    }

    try {
        const ClientSecretNetwork& secret = reply->clientSecret;
        if (secret.value.empty())
            throw FormatError("The client secret is empty");
        if (secret.expiresAt <= 0 || secret.expiresAt > latestExpirySeconds)
            throw FormatError("The client secret's expiry is out of range: " + std::to_string(secret.expiresAt));
        const system_clock::time_point expiresAt{milliseconds(secret.expiresAt * 1000)};
        // An expired secret would only fail later, at the realtime service, with a worse message.
        if (expiresAt <= timing_.now())
            throw FormatError("The client secret has already expired (at " + localTimeText(expiresAt) + ")");
        if (generation != signOutGeneration_) {
            LogService::d("Signed out while fetching a client secret; the secret is dropped");
            co_return;
        }

        agentIntegration_.updateSessionId(reply->id);
        modelNameSlot() = reply->model;
        AuthTokenStore::replace(AuthToken{secret.value, expiresAt});
        refreshFailures_ = 0;
        setupTokenRefresh(expiresAt);
        LogService::i("Got new token, expires at " + localTimeText(expiresAt));
    } catch (...) {
        LogService::e("Failed to get token", errorText(std::current_exception()));
        throw;
    }
}

void OpenAIServiceImpl::setupTokenRefresh(system_clock::time_point expiresAt)
{
    if (!refreshTimer_)
        return;
    refreshTimer_->cancel();
    startRefreshTimer(refreshDelay(expiresAt - timing_.now()));
}

void OpenAIServiceImpl::startRefreshTimer(milliseconds wait)
{
    refreshTimer_->start(wait, [this, generation = signOutGeneration_] {
        // A timer that fires after sign-out (its stop raced it) fetches nothing.
        if (generation == signOutGeneration_)
            runDetached(refreshToken());
    });
}

QCoro::Task<void> OpenAIServiceImpl::refreshToken()
{
    const std::shared_ptr<bool> alive = alive_;
    const std::uint64_t generation = signOutGeneration_;
    bool spent = false;
    try {
        co_await getToken(0);
    } catch (const HttpError& e) {
        spent = true;
        if (*alive)
            LogService::e("Failed to refresh token", errorText(e));
    } catch (...) {
        if (*alive)
            LogService::e("Failed to refresh token", errorText(std::current_exception()));
    }
    // Every fetch of this refresh failed at the HTTP level: the backend may be back later, and
    // the next connect (or a sub-agent's) needs a good secret.
    if (spent && *alive && wanted_ && generation == signOutGeneration_ && refreshTimer_) {
        const seconds wait = reconnectDelay(refreshFailures_++);
        LogService::i("Refreshing the token again in " + std::to_string(wait.count()) + " seconds...");
        startRefreshTimer(duration_cast<milliseconds>(wait));
    }
}

void OpenAIServiceImpl::handleConnectionState(agents::OpenAiConnectionState state)
{
    LogService::i("Connection state changed: " + dottedName(state));
    if (state == agents::OpenAiConnectionState::connecting)
        state_ = OpenAISessionState::initializing;
    else if (state == agents::OpenAiConnectionState::connected)
        state_ = OpenAISessionState::ready;
    else if (wanted_ && state_ != OpenAISessionState::initializing && !reconnectScheduled()) {
        // The conversation was lost (a failed connect schedules its own retry). One that had run
        // for a while starts the waits afresh; one that keeps dropping right away waits longer each time.
        if (timing_.now() - connectedAt_ >= maxReconnectDelay)
            reconnectAttempts_ = 0;
        state_ = OpenAISessionState::error;
        scheduleReconnect(true);
    }
}

void OpenAIServiceImpl::updatePhase(agents::ConversationPhase phase)
{
    if (phase == phase_)
        return;
    phase_ = phase;
    LogService::d("Conversation phase changed to: " + dottedName(phase));
}

} // namespace tandrel::realtime
