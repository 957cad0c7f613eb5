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

seconds OpenAIServiceImpl::calculateRetryDelay(int retryCount)
{
    const int exponent = std::clamp(retryCount, 0, 9); // 2^9 already passes the upper bound
    return std::clamp(seconds(1LL << exponent), seconds(1), seconds(300));
}

milliseconds OpenAIServiceImpl::refreshDelay(system_clock::duration remaining)
{
    const auto micros = duration_cast<microseconds>(remaining).count();
    const auto scaled = milliseconds(static_cast<std::int64_t>(static_cast<double>(micros) * 0.8 / 1000.0));
    return std::clamp(scaled, minRefreshDelay, maxRefreshDelay);
}

QCoro::Task<void> OpenAIServiceImpl::connect()
{
    if (state_ == OpenAISessionState::initializing) {
        LogService::w("Session initialization already in progress");
        co_return;
    }
    state_ = OpenAISessionState::initializing;
    const std::shared_ptr<bool> alive = alive_;
    std::exception_ptr failure;
    try {
        LogService::i("Agent system initialized");
        co_await getToken();
        if (!*alive)
            co_return;
        LogService::i("Got authentication token, connecting WebRTC...");
        const std::optional<AuthToken> token = AuthTokenStore::current();
        if (!token)
            throw StateError("No authentication token available");
        co_await orchestrator_.connect(token->value);
        if (!*alive)
            co_return;
        LogService::i("Agent initialized");
        state_ = OpenAISessionState::ready;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && *alive) {
        LogService::e("Failed to initialize session", errorText(failure));
        state_ = OpenAISessionState::error;
    }
}

QCoro::Task<void> OpenAIServiceImpl::disconnect()
{
    co_await orchestrator_.disconnect();
}

QCoro::Task<void> OpenAIServiceImpl::signOut()
{
    ++signOutGeneration_;
    if (refreshTimer_)
        refreshTimer_->cancel();
    AuthTokenStore::clear();
    co_await orchestrator_.disconnect();
}

QCoro::Task<void> OpenAIServiceImpl::getToken(int retryCount)
{
    const std::shared_ptr<bool> alive = alive_;
    const std::uint64_t generation = signOutGeneration_;
    LogService::d("Fetching token from server (attempt " + std::to_string(retryCount + 1) + "/"
                  + std::to_string(maxFetches) + ")");

    std::optional<SessionResponseNetwork> reply;
    std::exception_ptr httpFailure;
    try {
        reply = co_await api_.getSession();
    } catch (const HttpError&) {
        httpFailure = std::current_exception();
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
        const seconds wait = calculateRetryDelay(retryCount);
        LogService::d("Retrying in " + std::to_string(wait.count()) + " seconds...");
        co_await timing_.sleep(duration_cast<milliseconds>(wait));
        if (!*alive)
            throw StateError("The realtime service went away while fetching a client secret");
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
    const milliseconds wait = refreshDelay(expiresAt - timing_.now());
    refreshTimer_->start(wait, [this] { runDetached(refreshToken()); });
}

QCoro::Task<void> OpenAIServiceImpl::refreshToken()
{
    const std::shared_ptr<bool> alive = alive_;
    try {
        co_await getToken(0);
    } catch (...) {
        if (*alive)
            LogService::e("Failed to refresh token", errorText(std::current_exception()));
    }
}

void OpenAIServiceImpl::handleConnectionState(agents::OpenAiConnectionState state)
{
    LogService::i("Connection state changed: " + dottedName(state));
    if (state == agents::OpenAiConnectionState::connecting)
        state_ = OpenAISessionState::initializing;
    else if (state == agents::OpenAiConnectionState::connected)
        state_ = OpenAISessionState::ready;
}

void OpenAIServiceImpl::updatePhase(agents::ConversationPhase phase)
{
    if (phase == phase_)
        return;
    phase_ = phase;
    LogService::d("Conversation phase changed to: " + dottedName(phase));
}

} // namespace tandrel::realtime
