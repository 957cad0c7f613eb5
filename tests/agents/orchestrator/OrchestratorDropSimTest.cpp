// The voice conversation lost and brought back: the orchestrator and its sub-agents on fake
// realtime peers, the client secret from the fake backend over HTTP, the service's reconnect
// waits on timers the test fires.

#include "AssistantHarness.h"

#include "FacadeSimTest.h"
#include "api/routes/BackendTestBed.h"
#include "fakerealtime/FakeRealtime.h"
#include "peers/ClientSecrets.h"
#include "realtime/service/AuthToken.h"
#include "realtime/service/ManualServiceTime.h"
#include "realtime/service/OpenAIServiceImpl.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include "core/async/Detached.h"
#include "core/async/UncaughtErrors.h"
#include "core/paths/AppPaths.h"

#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QWebSocket>

namespace tandrel::test {
namespace {

using namespace agents;
using fakerealtime::FakeFunctionCall;
using fakerealtime::FakeRealtime;
using fakerealtime::ScriptedResponse;
using realtime::OpenAIServiceImpl;
using namespace std::chrono_literals;

bool sentUserText(const FakeRealtime& peer, int connection, const std::string& text)
{
    for (const auto& event : peer.events()) {
        if (event.connection != connection || event.type != "conversation.item.create")
            continue;
        const Json create = Json::parse(event.text);
        if (create["item"].value("role", "") == "user" && create["item"]["content"][0].value("text", "") == text)
            return true;
    }
    return false;
}

// The output the peer got for a call, once it came.
std::optional<Json> outputFor(const FakeRealtime& peer, const std::string& callId)
{
    for (const auto& event : peer.events()) {
        if (event.type != "conversation.item.create")
            continue;
        const Json create = Json::parse(event.text);
        if (create["item"].value("call_id", "") == callId)
            return Json::parse(create["item"]["output"].get<std::string>());
    }
    return std::nullopt;
}

int sessionFetches(const fakebackend::FakeBackend& backend)
{
    int count = 0;
    for (const auto& request : backend.requests())
        count += request.route == "getSession" ? 1 : 0;
    return count;
}

class OrchestratorDropSimTest : public FacadeSimTest {
protected:
    void SetUp() override
    {
        FacadeSimTest::SetUp();
        createSession("Drop Song");
        load({{"tracks", {{{"name", "Bass"}}}}});
        ASSERT_TRUE(home.isValid());
        AppPaths::setOverrides({.home = home.path().toStdString(), .documents = home.path().toStdString() + "/Documents"});
        SessionPassImpl::resetInstance();
        realtime::BaseAgent::resetUsageSequenceNo();
        realtime::AuthTokenStore::clear();
        bed.tokens->token = fakebackend::mintIdToken();
        // Secrets that stay fresh through a case, unless it asks for the service's minute.
        bed.backend.setAnswer("getSession", fakebackend::issuedSession(std::chrono::hours(1)));
        borrowed = std::shared_ptr<DAWFacade>(std::shared_ptr<DAWFacade>(), &facade);
        assistant = std::make_unique<Assistant>(borrowed, trackPeer.url(), otherPeer.url(), voicePeer.url(), 10000ms);
        tools::LocalCommandTool::setServices({.tracer = [this] { return &assistant->hooks.tracer; }});
        service = std::make_unique<OpenAIServiceImpl>(bed.api, assistant->integration, *assistant->orchestrator,
                                                      time.timing());
        shown = assistant->repository.connectionStateStream().listen(
            [this](const OpenAiConnectionState& state) { chatStates.push_back(state); });
        undelivered = assistant->repository.undeliveredMessageStream().listen(
            [this](const std::string& text) { givenBack.push_back(text); });
    }
    void TearDown() override
    {
        if (service)
            run(service->signOut());
        if (assistant)
            waitUntil([&] { return !assistant->anySubAgentConnected(); });
        service.reset();
        assistant.reset();
        tools::LocalCommandTool::resetServices();
        realtime::AuthTokenStore::clear();
        for (const FakeRealtime* peer : {&voicePeer, &trackPeer, &otherPeer})
            for (const auto& handshake : peer->handshakes())
                EXPECT_FALSE(log.contains(handshake.header("Authorization").value_or("Bearer ").substr(7)));
        EXPECT_FALSE(log.contains(kSecret));
    }

    void signIn()
    {
        voicePeer.scriptResponses({ScriptedResponse{.text = "Hello, how can I help?"}});
        run(service->connect());
        ASSERT_EQ(service->state(), realtime::OpenAISessionState::ready);
        ASSERT_TRUE(waitUntil([&] { return assistant->allSubAgentsConnected(); }));
    }
    ManualTime::Timer& reconnectTimer() { return *time.made.at(0); }
    // A state reaches the chat by a stream delivery on the event loop, after the service has
    // already logged the step that led to it.
    bool reachedTheChat(OpenAiConnectionState state) const { return !chatStates.empty() && chatStates.back() == state; }
    void dropVoice()
    {
        voicePeer.dropConnections();
        ASSERT_TRUE(waitUntil([&] { return service->reconnectScheduled(); }));
        // So a later "connected" cannot be the one from before the drop.
        ASSERT_TRUE(waitUntil([&] { return reachedTheChat(OpenAiConnectionState::disconnected); }));
    }

    QTemporaryDir home;
    LogCapture log;
    FakeRealtime voicePeer;
    FakeRealtime trackPeer;
    FakeRealtime otherPeer;
    BackendTestBed bed;
    ManualTime time{std::chrono::system_clock::now()};
    std::shared_ptr<DAWFacade> borrowed;
    std::unique_ptr<Assistant> assistant;
    std::unique_ptr<OpenAIServiceImpl> service;
    std::vector<OpenAiConnectionState> chatStates;
    std::vector<std::string> givenBack;
    Subscription shown;
    Subscription undelivered;
};

TEST_F(OrchestratorDropSimTest, ADroppedConversationShowsDisconnectedKeepsTheTypedMessageAndComesBack)
{
    signIn();
    EXPECT_EQ(voicePeer.handshakes().size(), 1u);
    EXPECT_EQ(sessionFetches(bed.backend), 1);

    dropVoice();
    ASSERT_TRUE(waitUntil([&] { return reachedTheChat(OpenAiConnectionState::disconnected); }));
    EXPECT_FALSE(assistant->orchestrator->isConnected());
    EXPECT_EQ(reconnectTimer().armed, std::optional<std::chrono::milliseconds>(1s));

    // Typed while it is down: not sent into the void, but handed back to the chat.
    assistant->repository.sendMessage("mute the bass");
    ASSERT_TRUE(waitUntil([&] { return givenBack == std::vector<std::string>{"mute the bass"}; }));

    // The wait is over: the same road as at sign-in, with the secret that is still fresh, but the
    // conversation goes on without greeting the user again.
    voicePeer.scriptResponses({ScriptedResponse{.text = "Sure."}});
    reconnectTimer().fire();
    ASSERT_TRUE(waitUntil([&] { return log.countLinesStartingWith("Agent initialized") == 2; }));
    EXPECT_TRUE(waitUntil([&] { return reachedTheChat(OpenAiConnectionState::connected); }));
    EXPECT_EQ(voicePeer.handshakes().size(), 2u);
    EXPECT_EQ(sessionFetches(bed.backend), 1);
    EXPECT_TRUE(assistant->orchestrator->isConnected());
    EXPECT_TRUE(sentUserText(voicePeer, 1, "Hello"));
    EXPECT_FALSE(sentUserText(voicePeer, 2, "Hello"));

    // A typed request goes to the new conversation.
    assistant->repository.sendMessage("and the keys");
    ASSERT_TRUE(waitUntil([&] { return sentUserText(voicePeer, 2, "and the keys"); }));
    ASSERT_TRUE(waitUntil([&] { return !assistant->orchestratorController->isSendingTypedMessages(); }));
    EXPECT_EQ(givenBack.size(), 1u);
}

// The secret in use is the fresh one: secrets live the service's minute, so the conversation
// brought back after the first one ran out fetches a new secret from the backend; the realtime
// service takes that one and refuses the old one. The user is greeted once, at sign-in.
TEST_F(OrchestratorDropSimTest, AReconnectAfterTheSecretRanOutUsesANewSecretAndDoesNotGreetAgain)
{
    const peers::ScopedPeerClock peerTime([this] { return time.now; });
    bed.backend.setAnswer("getSession", fakebackend::issuedSession());
    signIn();
    ASSERT_EQ(voicePeer.handshakes().size(), 1u);
    const std::optional<std::string> first = voicePeer.handshakes()[0].header("Authorization");
    ASSERT_TRUE(first);

    dropVoice();
    time.now += 2min;
    reconnectTimer().fire();
    ASSERT_TRUE(waitUntil([&] { return log.countLinesStartingWith("Agent initialized") == 2; }));
    EXPECT_TRUE(waitUntil([&] { return reachedTheChat(OpenAiConnectionState::connected); }));
    EXPECT_EQ(sessionFetches(bed.backend), 2);
    ASSERT_EQ(voicePeer.handshakes().size(), 2u);
    EXPECT_NE(voicePeer.handshakes()[1].header("Authorization"), first);
    EXPECT_EQ(voicePeer.openConnections(), 1);

    int greetings = 0;
    for (int connection : {1, 2})
        greetings += sentUserText(voicePeer, connection, "Hello") ? 1 : 0;
    EXPECT_EQ(greetings, 1);

    // The expired secret opens nothing: the service's key error, then the close.
    QWebSocket stale;
    std::vector<Json> received;
    QObject::connect(&stale, &QWebSocket::textMessageReceived,
                     [&](const QString& text) { received.push_back(Json::parse(text.toStdString())); });
    QNetworkRequest request(QUrl(QString::fromStdString(voicePeer.url())));
    request.setRawHeader("Authorization", QByteArray::fromStdString(*first));
    stale.open(request);
    ASSERT_TRUE(waitUntil([&] { return !received.empty() && stale.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(received.front()["type"], "error");
    EXPECT_EQ(received.front()["error"]["code"], "invalid_api_key");
    EXPECT_EQ(int(stale.closeCode()), 3000);
}

TEST_F(OrchestratorDropSimTest, SignOutDuringTheReconnectWaitStopsItAndNoSecretIsFetchedAfterwards)
{
    signIn();
    dropVoice();
    run(service->signOut());
    EXPECT_FALSE(service->reconnectScheduled());
    EXPECT_FALSE(realtime::AuthTokenStore::current());

    // Neither the reconnect nor the refresh starts anything, even past the refresh time. What a
    // timer starts runs detached: once that work is done, any fetch it began has been answered.
    ASSERT_TRUE(waitUntil([&] { return !assistant->anySubAgentConnected(); }));
    const std::size_t runningBefore = pendingDetachedCount();
    const int tokenAsksBefore = bed.tokens->calls;
    time.now += std::chrono::hours(2);
    reconnectTimer().fire();
    time.timer->fire();
    ASSERT_TRUE(waitUntil([&] { return pendingDetachedCount() <= runningBefore; }, 20000ms))
        << pendingDetachedCount() - runningBefore << " started by the timers still running";
    EXPECT_EQ(bed.tokens->calls, tokenAsksBefore);
    EXPECT_EQ(voicePeer.handshakes().size(), 1u);
    EXPECT_EQ(sessionFetches(bed.backend), 1);
    EXPECT_TRUE(waitUntil([&] { return !assistant->anySubAgentConnected(); }));
}

TEST_F(OrchestratorDropSimTest, ASubAgentWhoseConversationClosedConnectsAgainForItsNextPrompt)
{
    signIn();
    trackPeer.dropConnections();
    ASSERT_TRUE(waitUntil([&] { return !assistant->track->isConnected(); }));

    voicePeer.scriptResponses(
        {ScriptedResponse{.calls = {FakeFunctionCall{"call_track", "runTrackAgent", R"({"prompt":"mute the bass"})"}}},
         ScriptedResponse{.text = "The bass is muted."}});
    trackPeer.scriptResponses(
        {ScriptedResponse{.calls = {FakeFunctionCall{"call_mute", "muteTracks", R"({"trackNames":["Bass"],"mute":true})"}}},
         ScriptedResponse{.text = "Muted Bass."}});
    assistant->repository.sendMessage("mute the bass");
    // The whole turn ends before the test does: nothing of it may run on into the next one.
    ASSERT_TRUE(waitUntil([&] { return outputFor(voicePeer, "call_track").has_value()
                                       && !assistant->orchestratorController->isSendingTypedMessages(); }));
    EXPECT_EQ((*outputFor(voicePeer, "call_track"))["success"], true);
    EXPECT_TRUE(modelTrack("Bass").value("muted", false));
    EXPECT_EQ(trackPeer.handshakes().size(), 2u);
    EXPECT_TRUE(assistant->track->isConnected());
}

TEST_F(OrchestratorDropSimTest, ASubAgentThatCannotConnectAnswersItsCallAtOnceWithTheReason)
{
    signIn();
    trackPeer.setBehaviour({.refuseHandshake = true});
    trackPeer.dropConnections();
    ASSERT_TRUE(waitUntil([&] { return !assistant->track->isConnected(); }));

    voicePeer.scriptResponses(
        {ScriptedResponse{.calls = {FakeFunctionCall{"call_track", "runTrackAgent", R"({"prompt":"mute the bass"})"}}},
         ScriptedResponse{.text = "I could not do that."}});
    assistant->repository.sendMessage("mute the bass");
    ASSERT_TRUE(waitUntil([&] { return outputFor(voicePeer, "call_track").has_value()
                                       && !assistant->orchestratorController->isSendingTypedMessages(); }));
    const std::optional<Json> output = outputFor(voicePeer, "call_track");
    EXPECT_EQ((*output)["success"], false);
    const std::string error = (*output)["error"].get<std::string>();
    EXPECT_EQ(error.rfind("TrackAgent could not connect: ", 0), 0u) << error;
    EXPECT_FALSE(modelTrack("Bass").value("muted", false));
}

TEST_F(OrchestratorDropSimTest, SubAgentsThatCannotConnectAtSignInMakeOneReportNamingThem)
{
    std::vector<std::string> reports;
    const auto previous = setUncaughtErrorHandler([&](std::exception_ptr error) { reports.push_back(errorText(error)); });
    trackPeer.setBehaviour({.refuseHandshake = true});
    otherPeer.setBehaviour({.refuseHandshake = true});
    voicePeer.scriptResponses({ScriptedResponse{.text = "Hello."}});
    run(service->connect());
    ASSERT_TRUE(waitUntil([&] { return !reports.empty(); }, 20000ms));
    for (int i = 0; i < 20; ++i)
        processEvents();
    setUncaughtErrorHandler(previous);

    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("12 of 12 sub-agents could not connect"), std::string::npos) << reports[0];
    for (auto* agent : assistant->all())
        EXPECT_NE(reports[0].find(agent->agentType()), std::string::npos) << agent->agentType();
    // The voice conversation itself is up.
    EXPECT_EQ(service->state(), realtime::OpenAISessionState::ready);
}

} // namespace
} // namespace tandrel::test
