/*
 * Tests OpenAIServiceImpl against scripted fakes. ScriptedApi answers each session fetch from a
 * queue. RecordingIntegration and RecordingOrchestrator record what the service hands them.
 * ManualTime replaces clock, sleeps and timers, so retry waits and armed delays can be read back
 * afterwards. Each test fills api.outcomes, drives connect, getToken, signOut or disconnect
 * through run, then checks fetch counts, sleeps, timer delays, log lines and the AuthTokenStore.
 * The store is reached statically rather than through the service, so it is cleared around every
 * test.
 */
#include "realtime/service/OpenAIServiceImpl.h"

#include "agents/records/AgentRecords.h"
#include "api/http/HttpError.h"
#include "core/async/Wakeup.h"
#include "core/errors/AppError.h"
#include "realtime/service/AuthToken.h"
#include "realtime/service/ManualServiceTime.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

using namespace std::chrono;
using namespace std::chrono_literals;

namespace tandrel::realtime {
namespace {

using agents::ConversationPhase;
using agents::OpenAiConnectionState;
using test::ManualTime;
using test::processEvents;
using test::run;
using test::waitUntil;

// Fixed start of the manual clock; expiries are written relative to it, so kStart + 600s is a
// ten-minute lifetime.
const system_clock::time_point kStart{seconds(1'900'000'000)};
// Several tests check that no captured log line contains this value.
constexpr const char* kSecret = "ek_very_secret_value_93";

SessionResponseNetwork sessionReply(std::string secret, system_clock::time_point expiresAt,
                                    std::string id = "backend-session-1", std::string model = "gpt-realtime-test")
{
    SessionResponseNetwork reply;
    reply.id = std::move(id);
    reply.model = std::move(model);
    reply.clientSecret.value = std::move(secret);
    // The reply carries expiry as whole seconds since the epoch; duration_cast truncates any
    // sub-second part.
    reply.clientSecret.expiresAt = duration_cast<seconds>(expiresAt.time_since_epoch()).count();
    return reply;
}

// A 503 that the service retries: the first test expects five fetches for five of these.
HttpError serverError() { return HttpError(HttpErrorKind::badResponse, "GET /session", "status 503", 503); }
HttpError throttled(std::chrono::seconds retryAfter)
{
    // The retryAfter carried in the error is what the throttle test expects the service to wait,
    // up to its 300 s bound.
    return HttpError(HttpErrorKind::badResponse, "GET /session", "status 429", 429, {}, retryAfter);
}

// Only /session matters here; every reply is scripted, and a gate can hold one back.
class ScriptedApi : public YoxApi {
public:
    using Outcome = std::variant<SessionResponseNetwork, HttpError, FormatError>;
    // Consumed front first, one entry per getSession call, whether it is a reply or an error to
    // throw.
    std::deque<Outcome> outcomes;
    // Incremented before the gate, so a fetch held at the gate already counts.
    int sessionCalls = 0;
    Wakeup* gate = nullptr; // when set, the next fetch waits for it

    QCoro::Task<SessionResponseNetwork> getSession() override
    {
        ++sessionCalls;
        if (gate) {
            // std::exchange clears the gate, so only the next fetch waits and every later one goes
            // straight through.
            Wakeup* g = std::exchange(gate, nullptr);
            co_await g->wait(60s);
        }
        // An unscripted fetch fails instead of waiting, so an unexpected extra fetch shows up in
        // sessionCalls and as a failure.
        if (outcomes.empty())
            throw HttpError(HttpErrorKind::connectionError, "GET /session", "no scripted reply");
        // Copied out before pop_front destroys the front element.
        Outcome next = outcomes.front();
        outcomes.pop_front();
        if (auto* e = std::get_if<HttpError>(&next))
            throw *e;
        if (auto* e = std::get_if<FormatError>(&next))
            throw *e;
        co_return std::get<SessionResponseNetwork>(next);
    }

    // The other endpoints throw, so any call the service made to them would surface as an error.
    QCoro::Task<UserProfileData> getUserProfile() override { throw StateError("unused"); }
    QCoro::Task<UserProfileData> updateUserProfile(UserProfileData) override { throw StateError("unused"); }
    QCoro::Task<MessagesPage> listMessagesForOpenaiSession(std::string, std::optional<std::string>) override
    {
        throw StateError("unused");
    }
    QCoro::Task<SessionsPage> listOpenaiSessions(std::optional<std::string>) override { throw StateError("unused"); }
    QCoro::Task<SaveResponse> saveUserMessage(MessageNetwork) override { throw StateError("unused"); }
    QCoro::Task<UsageIngestResponseNetwork> sendUsage(UsageIngestRequestNetwork) override
    {
        throw StateError("unused");
    }
};

class RecordingIntegration : public agents::AgentIntegration {
public:
    std::vector<std::string> sessionIds;
    std::function<void(ConversationPhase)> onPhaseChanged;
    // Keeps every session id in order, so a test can see which backend session was reported.
    void updateSessionId(const std::string& id) override { sessionIds.push_back(id); }
    void setOnPhaseChanged(std::function<void(ConversationPhase)> callback) override
    {
        // Stored so the phase test can invoke the service's callback directly.
        onPhaseChanged = std::move(callback);
    }
    BroadcastStream<agents::ToolExecutionState>& toolExecutionStateStream() override { return toolStates; }
    BroadcastStream<agents::ToolExecutionState> toolStates;
};

class RecordingOrchestrator : public agents::OrchestratorAgent {
public:
    std::vector<std::string> connectTokens;
    std::vector<bool> greetings; // whether each connect was to greet
    int disconnects = 0;
    std::optional<std::string> failWith;
    // Records the token and greet flag before possibly failing, so failed connects still count in
    // connectTokens and greetings.
    QCoro::Task<void> connect(std::string token, bool greet) override
    {
        connectTokens.push_back(token);
        greetings.push_back(greet);
        if (failWith)
            throw AppError(*failWith);
        co_return;
    }
    QCoro::Task<void> disconnect() override
    {
        ++disconnects;
        co_return;
    }
    BroadcastStream<OpenAiConnectionState>& openAiConnectionStateStream() override { return states; }
    BroadcastStream<OpenAiConnectionState> states;
};

class OpenAIServiceImplTest : public ::testing::Test {
protected:
    // The store outlives any one service, so clearing it before and after keeps secrets from
    // passing between tests.
    void SetUp() override { AuthTokenStore::clear(); }
    void TearDown() override { AuthTokenStore::clear(); }

    test::LogCapture log;
    ScriptedApi api;
    RecordingIntegration integration;
    RecordingOrchestrator orchestrator;
    ManualTime time{kStart};
    // Declared last so it is built after, and destroyed before, the api, integration, orchestrator
    // and time it holds references to.
    std::unique_ptr<OpenAIServiceImpl> service =
        std::make_unique<OpenAIServiceImpl>(api, integration, orchestrator, time.timing());
};

TEST_F(OpenAIServiceImplTest, FiveFailedFetchesWaitOneTwoFourEightSecondsThenFailTheConnect)
{
    // Five failures spend every attempt: four sleeps of 1, 2, 4 and 8 s lie between the five
    // fetches, and none follows the last.
    for (int i = 0; i < 5; ++i)
        api.outcomes.push_back(serverError());
    run(service->connect());

    EXPECT_EQ(api.sessionCalls, 5);
    EXPECT_EQ(time.sleeps, (std::vector<milliseconds>{1s, 2s, 4s, 8s}));
    for (int n = 1; n <= 5; ++n)
        EXPECT_TRUE(log.contains("Fetching token from server (attempt " + std::to_string(n) + "/5)")) << n;
    EXPECT_FALSE(log.contains("(attempt 6/5)"));
    EXPECT_EQ(log.countLinesStartingWith("Failed to get token"), 5);
    EXPECT_TRUE(log.contains("Retrying in 8 seconds..."));
    EXPECT_TRUE(log.contains("Failed to initialize session"));
    EXPECT_EQ(service->state(), OpenAISessionState::error);
    EXPECT_TRUE(orchestrator.connectTokens.empty());
    // A failed connect stores no token and never reaches the orchestrator.
    EXPECT_FALSE(AuthTokenStore::current());
}

// A throttling backend names its wait: it is kept (up to five minutes), not the 1, 2, 4 s ladder.
TEST_F(OpenAIServiceImplTest, AThrottledFetchWaitsAsLongAsRetryAfterAsksWithinTheBound)
{
    // 120 s is within the bound and kept as asked; 3600 s is cut to 300 s; the third fetch
    // succeeds.
    api.outcomes.push_back(throttled(120s));
    api.outcomes.push_back(throttled(3600s));
    api.outcomes.push_back(sessionReply(kSecret, kStart + 600s));
    run(service->connect());

    EXPECT_EQ(time.sleeps, (std::vector<milliseconds>{120s, 300s}));
    EXPECT_EQ(orchestrator.connectTokens, (std::vector<std::string>{kSecret}));
}

TEST_F(OpenAIServiceImplTest, OneFailedFetchIsRetriedOnceAndTheOrchestratorGetsTheSecret)
{
    api.outcomes.push_back(serverError());
    api.outcomes.push_back(sessionReply(kSecret, kStart + 600s));
    run(service->connect());

    EXPECT_EQ(time.sleeps, (std::vector<milliseconds>{1s}));
    EXPECT_TRUE(log.contains("Retrying in 1 seconds..."));
    EXPECT_EQ(orchestrator.connectTokens, (std::vector<std::string>{kSecret}));
    EXPECT_EQ(integration.sessionIds, (std::vector<std::string>{"backend-session-1"}));
    // modelName is static and reflects the model of the accepted reply.
    EXPECT_EQ(OpenAIServiceImpl::modelName(), "gpt-realtime-test");
    EXPECT_EQ(service->state(), OpenAISessionState::ready);
    EXPECT_TRUE(log.contains("Agent initialized"));
    // The secret is a credential: no line of the whole flow carries it.
    EXPECT_FALSE(log.contains(kSecret));
}

// Every case offers one unusable reply while a still-valid older secret sits in the store; the
// service must fail at once and never connect with the older secret.
TEST_F(OpenAIServiceImplTest, ASecretThatDoesNotReadFailsAtOnceAndNeverFallsBackToAnOlderOne)
{
    struct Case {
        const char* name;
        ScriptedApi::Outcome reply;
    };
    const std::vector<Case> cases = {
        {"reply does not read", FormatError("Missing key client_secret")},
        {"empty secret", sessionReply("", kStart + 600s)},
        {"already expired", sessionReply(kSecret, kStart - 1s)},
        {"expires right now", sessionReply(kSecret, kStart)},
        {"expiry beyond the clock's range", [] {
             auto reply = sessionReply(kSecret, kStart + 600s);
             // Far larger than the realistic expiries used elsewhere; it must be refused like the
             // other cases, not accepted.
             reply.clientSecret.expiresAt = 999'999'999'999;
             return reply;
         }()},
        {"negative expiry", [] {
             auto reply = sessionReply(kSecret, kStart + 600s);
             reply.clientSecret.expiresAt = -5;
             return reply;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset each round so every case starts with the same older secret, 30 s from expiring.
        AuthTokenStore::replace(AuthToken{"ek_older_secret", kStart + 30s});
        test::LogCapture caseLog;
        // A new service per case keeps no state from the previous case; the shared fakes' counters
        // are reset by hand below.
        OpenAIServiceImpl fresh(api, integration, orchestrator, time.timing());
        api.sessionCalls = 0;
        orchestrator.connectTokens.clear();
        // Exactly one outcome: a retry would find the queue empty and raise sessionCalls above
        // one.
        api.outcomes = {c.reply};
        run(fresh.connect());

        EXPECT_EQ(api.sessionCalls, 1); // no retry
        EXPECT_EQ(caseLog.countLinesStartingWith("Failed to get token"), 1);
        EXPECT_TRUE(caseLog.contains("Failed to initialize session"));
        EXPECT_EQ(fresh.state(), OpenAISessionState::error);
        EXPECT_TRUE(orchestrator.connectTokens.empty());
        EXPECT_FALSE(fresh.refreshScheduled());
    }
}

TEST_F(OpenAIServiceImplTest, RefreshComesAtEightTenthsOfTheLifetimeWithinItsBounds)
{
    struct Case {
        seconds lifetime;
        milliseconds expected;
    };
    // Refresh at 80 % of the lifetime: 600 s gives 480 s, 3600 s gives 2880 s. 5 s would give 4 s
    // and is raised to 10 s. 100 days would give 80 days and is cut to 24 days.
    const std::vector<Case> cases = {
        {600s, 480s},
        {3600s, 2880s},
        {5s, 10s},                      // too soon: the lower bound
        {hours(24 * 100), hours(24 * 24)}, // too late for a timer: the upper bound
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lifetime.count());
        // The same service is reused; each getToken arms a new refresh, so armedDelays.back() is
        // the latest.
        api.outcomes = {sessionReply(kSecret, kStart + c.lifetime)};
        run(service->getToken());
        ASSERT_TRUE(service->refreshScheduled());
        EXPECT_EQ(time.armedDelays.back(), c.expected);
    }
}

TEST_F(OpenAIServiceImplTest, TheRefreshReplacesTheSecretAndAFailedOneKeepsTheOldSecret)
{
    api.outcomes = {sessionReply(kSecret, kStart + 600s)};
    run(service->getToken());
    ASSERT_TRUE(time.timer && time.timer->isActive());

    // The clock is moved to the refresh time so the new reply's expiry, and its 480 s refresh, are
    // measured from there.
    time.now += 480s;
    api.outcomes = {sessionReply("ek_second_secret", time.now + 600s, "backend-session-2")};
    time.timer->fire();
    // The refresh runs asynchronously after fire, so the test waits until the second fetch is done
    // and the timer is armed again.
    ASSERT_TRUE(waitUntil([&] { return api.sessionCalls == 2 && time.timer->isActive(); }));
    EXPECT_EQ(AuthTokenStore::current()->value, "ek_second_secret");
    EXPECT_EQ(time.armedDelays.back(), 480s);
    EXPECT_TRUE(orchestrator.connectTokens.empty()); // a refresh does not reconnect

    // A FormatError refresh is not retried: the older secret stays and the timer is left unarmed.
    api.outcomes = {FormatError("Missing key client_secret")};
    time.timer->fire();
    ASSERT_TRUE(waitUntil([&] { return log.contains("Failed to refresh token"); }));
    EXPECT_EQ(AuthTokenStore::current()->value, "ek_second_secret");
    EXPECT_FALSE(time.timer->isActive());
}

TEST_F(OpenAIServiceImplTest, ASecondConnectWhileTheFirstIsFetchingOnlyWarns)
{
    Wakeup gate;
    // Holds the first connect's fetch so the second connect arrives while the first is still
    // initializing.
    api.gate = &gate;
    api.outcomes = {sessionReply(kSecret, kStart + 600s)};
    auto first = service->connect();
    EXPECT_EQ(service->state(), OpenAISessionState::initializing);
    run(service->connect());
    EXPECT_TRUE(log.contains("Session initialization already in progress"));
    // The second connect only logs a warning; it does not start a fetch of its own.
    EXPECT_EQ(api.sessionCalls, 1);
    gate.wake();
    run(std::move(first));
    EXPECT_EQ(service->state(), OpenAISessionState::ready);
    EXPECT_EQ(orchestrator.connectTokens.size(), 1u);
}

// Sign-out and a new sign-in while the first connect still fetches: the first attempt's secret
// is dropped, and the new sign-in gets its conversation instead of nothing.
TEST_F(OpenAIServiceImplTest, SigningOutAndInAgainWhileTheFirstConnectFetchesOpensTheNewSignInsConversation)
{
    Wakeup gate;
    api.gate = &gate;
    // One reply for each of the two fetches; only the later sign-in's secret may reach the
    // orchestrator and the store.
    api.outcomes = {sessionReply("ek_earlier_sign_in", kStart + 600s), sessionReply(kSecret, kStart + 600s)};
    auto first = service->connect();
    run(service->signOut());
    run(service->connect());
    gate.wake();
    run(std::move(first));
    EXPECT_EQ(service->state(), OpenAISessionState::ready);
    EXPECT_EQ(orchestrator.connectTokens, std::vector<std::string>{kSecret});
    EXPECT_EQ(AuthTokenStore::current()->value, kSecret);
}

TEST_F(OpenAIServiceImplTest, AFailingOrchestratorTurnsTheStateToErrorAndALaterConnectIsAccepted)
{
    api.outcomes = {sessionReply(kSecret, kStart + 600s), sessionReply(kSecret, kStart + 600s)};
    // The fetch succeeds but the orchestrator throws, and its message must appear in the log.
    orchestrator.failWith = "Failed to establish WebRTC connection: no answer";
    run(service->connect());
    EXPECT_EQ(service->state(), OpenAISessionState::error);
    EXPECT_TRUE(log.contains("Failed to establish WebRTC connection: no answer"));

    orchestrator.failWith.reset();
    run(service->connect());
    EXPECT_EQ(service->state(), OpenAISessionState::ready);
    // Disconnect stops the conversation only: state stays ready and the secret keeps being
    // refreshed.
    run(service->disconnect());
    EXPECT_EQ(orchestrator.disconnects, 1);
    EXPECT_EQ(service->state(), OpenAISessionState::ready);
    EXPECT_TRUE(service->refreshScheduled()); // disconnect alone keeps the secret fresh
}

TEST_F(OpenAIServiceImplTest, ConnectionStatesMoveTheServiceStateAndPhasesLogOnlyChanges)
{
    // Orchestrator connection states drive the service state: connecting gives initializing,
    // connected gives ready. Delivery is asynchronous, hence waitUntil.
    orchestrator.states.add(OpenAiConnectionState::connecting);
    ASSERT_TRUE(waitUntil([&] { return service->state() == OpenAISessionState::initializing; }));
    orchestrator.states.add(OpenAiConnectionState::connected);
    ASSERT_TRUE(waitUntil([&] { return service->state() == OpenAISessionState::ready; }));
    EXPECT_TRUE(log.contains("Connection state changed: OpenAiConnectionState.connecting"));

    ASSERT_TRUE(integration.onPhaseChanged);
    // The same phase twice is logged once; only changes produce a line.
    integration.onPhaseChanged(ConversationPhase::apiProcessing);
    integration.onPhaseChanged(ConversationPhase::apiProcessing);
    EXPECT_EQ(log.countLinesStartingWith("Conversation phase changed to: ConversationPhase.apiProcessing"), 1);
    EXPECT_EQ(service->phase(), ConversationPhase::apiProcessing);
}

TEST_F(OpenAIServiceImplTest, SignOutStopsTheRefreshForgetsTheSecretAndDropsAFetchOnItsWay)
{
    api.outcomes = {sessionReply(kSecret, kStart + 600s)};
    run(service->connect());
    ASSERT_TRUE(service->refreshScheduled());

    // Sign-out cancels the refresh, empties the store and disconnects the orchestrator once.
    run(service->signOut());
    EXPECT_FALSE(service->refreshScheduled());
    EXPECT_FALSE(AuthTokenStore::current());
    EXPECT_EQ(orchestrator.disconnects, 1);

    // A fetch that was already running when the user signed out must not bring a secret back.
    Wakeup gate;
    api.gate = &gate;
    api.outcomes = {sessionReply("ek_late_secret", kStart + 600s)};
    // This fetch is held at the gate while the second signOut runs; once released, its reply must
    // be dropped.
    auto late = service->getToken();
    run(service->signOut());
    gate.wake();
    run(std::move(late));
    EXPECT_FALSE(AuthTokenStore::current());
    EXPECT_FALSE(service->refreshScheduled());
}

// --- Keeping the conversation up -------------------------------------------------------------------

class OpenAIServiceReconnectTest : public OpenAIServiceImplTest {
protected:
    // The tests rely on the reconnect timer being the first timer the service creates; at throws
    // if none was made.
    ManualTime::Timer& reconnectTimer() { return *time.made.at(0); }
    // Empty while the reconnect timer is not armed.
    std::optional<milliseconds> reconnectWait() { return reconnectTimer().armed; }
    void connectOnce(system_clock::duration lifetime = 600s)
    {
        // Expiry is taken from time.now, not kStart, since the tests move the clock forward.
        api.outcomes = {sessionReply(kSecret, time.now + lifetime)};
        run(service->connect());
        ASSERT_EQ(service->state(), OpenAISessionState::ready);
    }
    // The orchestrator reports its conversation gone, as it does on a drop.
    void dropConversation()
    {
        orchestrator.states.add(OpenAiConnectionState::disconnected);
        // The disconnected state schedules a reconnect asynchronously, so the helper waits for it.
        ASSERT_TRUE(waitUntil([&] { return service->reconnectScheduled(); }));
    }
    void fireReconnect(int expectedConnects)
    {
        reconnectTimer().fire();
        // Waits until the connect count reaches expectedConnects and the state has left
        // initializing, so the try has finished either way.
        ASSERT_TRUE(waitUntil([&] {
            return static_cast<int>(orchestrator.connectTokens.size()) == expectedConnects
                   && service->state() != OpenAISessionState::initializing;
        }));
    }
};

TEST_F(OpenAIServiceReconnectTest, ALostConversationComesBackAfterGrowingWaitsReusingAFreshSecret)
{
    connectOnce();
    dropConversation();
    EXPECT_EQ(reconnectWait(), milliseconds(1s));
    EXPECT_TRUE(log.contains("Reconnecting in 1 seconds..."));

    // The realtime service is still away: each failed try waits twice as long and, since the
    // secret may be what failed, fetches a new one.
    orchestrator.failWith = "Failed to establish WebRTC connection: refused";
    // Tries after the drop: the first reuses the fresh secret and fails, then each later failed
    // try fetches a new one; waits go 1, 2, 4, 8 s.
    std::vector<milliseconds> waits{*reconnectWait()};
    for (int i = 0; i < 3; ++i) {
        // Assigned, not appended: a round that reuses the secret leaves its reply unused, and the
        // next round replaces it.
        api.outcomes = {sessionReply("ek_retry_" + std::to_string(i), time.now + 600s)};
        fireReconnect(2 + i);
        ASSERT_TRUE(reconnectWait());
        waits.push_back(*reconnectWait());
    }
    EXPECT_EQ(waits, (std::vector<milliseconds>{1s, 2s, 4s, 8s}));
    // The first try after the drop reused the fresh secret; the two after failures fetched.
    EXPECT_EQ(api.sessionCalls, 3);

    orchestrator.failWith.reset();
    api.outcomes = {sessionReply("ek_back", time.now + 600s)};
    // Fifth connect: after a failure it fetches again (fourth fetch) and succeeds with ek_back.
    fireReconnect(5);
    EXPECT_EQ(service->state(), OpenAISessionState::ready);
    EXPECT_FALSE(service->reconnectScheduled());
    EXPECT_EQ(orchestrator.connectTokens.back(), "ek_back");

    // Back up for a few minutes: the next drop starts from one second again and reuses the
    // still fresh secret.
    time.now += 180s;
    dropConversation();
    EXPECT_EQ(reconnectWait(), milliseconds(1s));
    fireReconnect(6);
    EXPECT_EQ(api.sessionCalls, 4);
    EXPECT_EQ(orchestrator.connectTokens.back(), "ek_back");

    // A conversation that drops again right after it came back waits longer each time.
    dropConversation();
    EXPECT_EQ(reconnectWait(), milliseconds(2s));
    fireReconnect(7);
    dropConversation();
    EXPECT_EQ(reconnectWait(), milliseconds(4s));
    EXPECT_FALSE(log.contains(kSecret));
}

TEST_F(OpenAIServiceReconnectTest, AStaleSecretIsFetchedAnewBeforeTheReconnect)
{
    connectOnce(600s);
    // With 10 s of 600 left the secret counts as stale, so the reconnect fetches a new one instead
    // of reusing it.
    time.now += 590s; // ten seconds left
    dropConversation();
    api.outcomes = {sessionReply("ek_fresh_secret", time.now + 600s)};
    fireReconnect(2);
    EXPECT_EQ(api.sessionCalls, 2);
    EXPECT_EQ(orchestrator.connectTokens.back(), "ek_fresh_secret");
}

// The user is greeted once per sign-in: not again by a conversation brought back after a drop, but
// by the retry of a first connect that failed, and again after signing out and in.
TEST_F(OpenAIServiceReconnectTest, OnlyTheFirstConversationOfASignInGreets)
{
    connectOnce();
    dropConversation();
    fireReconnect(2);
    dropConversation();
    fireReconnect(3);
    // The first conversation of the sign-in greets; the two reconnects after drops do not.
    EXPECT_EQ(orchestrator.greetings, (std::vector<bool>{true, false, false}));

    run(service->signOut());
    orchestrator.failWith = "Failed to establish WebRTC connection: refused";
    api.outcomes = {sessionReply(kSecret, time.now + 600s)};
    // This first connect after sign-in greets but fails, which schedules a reconnect; that retry
    // greets too, since no conversation came up yet.
    run(service->connect());
    ASSERT_TRUE(service->reconnectScheduled());
    orchestrator.failWith.reset();
    api.outcomes = {sessionReply(kSecret, time.now + 600s)};
    fireReconnect(5);
    EXPECT_EQ(service->state(), OpenAISessionState::ready);
    dropConversation();
    fireReconnect(6);
    // Only the reconnect after a later drop, with a conversation already up in this sign-in, skips
    // the greeting.
    EXPECT_EQ(orchestrator.greetings, (std::vector<bool>{true, false, false, true, true, false}));
}

TEST_F(OpenAIServiceReconnectTest, ASpentSecretFetchIsTriedAgainLaterUntilTheBackendIsBack)
{
    for (int i = 0; i < 5; ++i)
        api.outcomes.push_back(serverError());
    // Five failed fetches end the connect in error, yet a reconnect is still scheduled 1 s later.
    run(service->connect());
    EXPECT_EQ(service->state(), OpenAISessionState::error);
    ASSERT_TRUE(service->reconnectScheduled());
    EXPECT_EQ(reconnectWait(), milliseconds(1s));

    api.outcomes = {sessionReply(kSecret, time.now + 600s)};
    // The reconnect fetches a secret again and makes the first orchestrator connect.
    fireReconnect(1);
    EXPECT_EQ(service->state(), OpenAISessionState::ready);
    EXPECT_EQ(orchestrator.connectTokens, (std::vector<std::string>{kSecret}));
}

TEST_F(OpenAIServiceReconnectTest, NothingReconnectsOrFetchesAfterSignOutOrDisconnect)
{
    struct Case {
        const char* name;
        bool signOut;
    };
    for (const Case& c : {Case{"sign-out", true}, Case{"disconnect", false}}) {
        SCOPED_TRACE(c.name);
        // The same service runs both cases; each starts with a ready connection and a scheduled
        // reconnect.
        connectOnce();
        dropConversation();
        const int fetches = api.sessionCalls;
        const std::size_t connects = orchestrator.connectTokens.size();
        run(c.signOut ? service->signOut() : service->disconnect());
        EXPECT_FALSE(service->reconnectScheduled());
        // Even a timer that fired anyway, and a late "disconnected", start nothing.
        reconnectTimer().fire();
        orchestrator.states.add(OpenAiConnectionState::disconnected);
        processEvents();
        EXPECT_FALSE(service->reconnectScheduled());
        EXPECT_EQ(orchestrator.connectTokens.size(), connects);
        EXPECT_EQ(api.sessionCalls, fetches);
    }
}

TEST_F(OpenAIServiceReconnectTest, AfterSignOutNoSecretIsFetchedEvenPastTheRefreshTime)
{
    connectOnce(600s);
    ASSERT_TRUE(service->refreshScheduled());
    run(service->signOut());
    EXPECT_FALSE(AuthTokenStore::current());

    time.now += 3600s;
    // Fired by hand an hour on; after sign-out it must not fetch, so sessionCalls stays at the one
    // fetch from connectOnce.
    time.timer->fire(); // as if the refresh timer had not been stopped
    processEvents();
    EXPECT_EQ(api.sessionCalls, 1);
    EXPECT_FALSE(AuthTokenStore::current());
}

TEST_F(OpenAIServiceReconnectTest, SignOutDuringTheRetryWaitsOfAFetchEndsIt)
{
    // A fetch waiting between its retries sends nothing more once the user has signed out.
    api.outcomes = {serverError(), sessionReply(kSecret, time.now + 600s)};
    Wakeup sleeping;
    // Holds the service in its first retry sleep, so sign-out happens between the failed fetch and
    // the second one.
    time.holdSleeps = &sleeping;
    auto connecting = service->connect();
    ASSERT_TRUE(waitUntil([&] { return time.sleeps.size() == 1; }));
    run(service->signOut());
    sleeping.wake();
    run(std::move(connecting));
    // The second scripted reply is never requested: only the first fetch was made.
    EXPECT_EQ(api.sessionCalls, 1);
    EXPECT_TRUE(orchestrator.connectTokens.empty());
    EXPECT_FALSE(service->reconnectScheduled());
    EXPECT_FALSE(AuthTokenStore::current());
}

TEST_F(OpenAIServiceReconnectTest, ARefreshWhoseFetchesAreSpentIsTriedAgainWithGrowingWaits)
{
    connectOnce(600s);
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 5; ++i)
            api.outcomes.push_back(serverError());
        const int before = api.sessionCalls;
        time.timer->fire();
        // Each spent refresh (five failed fetches) arms a retry: 1 s after the first round, 2 s
        // after the second (1 << round).
        ASSERT_TRUE(waitUntil([&] { return api.sessionCalls == before + 5 && time.timer->isActive(); }));
        EXPECT_EQ(time.armedDelays.back(), milliseconds(seconds(1 << round)));
    }
    api.outcomes = {sessionReply("ek_refreshed", time.now + 600s)};
    time.timer->fire();
    ASSERT_TRUE(waitUntil([&] { return AuthTokenStore::current()->value == "ek_refreshed"; }));
    // A successful refresh goes back to the normal 80 % schedule: 480 s for a 600 s lifetime.
    EXPECT_EQ(time.armedDelays.back(), 480s);
}

TEST(OpenAIServiceImplDelays, ReconnectWaitsDoubleFromOneSecondUpToAMinute)
{
    // Below one, attempts give 1 s. Doubling gives 2^5 = 32 s; 2^6 = 64 s is cut to 60 s, and so
    // is every larger attempt such as 40.
    const std::vector<std::pair<int, seconds>> cases = {{-3, 1s}, {0, 1s}, {1, 2s}, {2, 4s}, {5, 32s}, {6, 60s}, {40, 60s}};
    for (const auto& [attempt, expected] : cases)
        EXPECT_EQ(OpenAIServiceImpl::reconnectDelay(attempt), expected) << attempt;
}

TEST(OpenAIServiceImplDelays, RetryDelayDoublesFromOneSecondUpToFiveMinutes)
{
    // 2^8 = 256 s is kept; 2^9 = 512 s is cut to 300 s. Retry 60 must also give 300 s.
    const std::vector<std::pair<int, seconds>> cases = {{-1, 1s}, {0, 1s}, {1, 2s}, {3, 8s}, {8, 256s}, {9, 300s}, {60, 300s}};
    for (const auto& [retry, expected] : cases)
        EXPECT_EQ(OpenAIServiceImpl::calculateRetryDelay(retry), expected) << retry;
}

} // namespace
} // namespace tandrel::realtime
