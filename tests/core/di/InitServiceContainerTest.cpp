/*
 * Builds the complete service container on the test bed and checks several things. It checks what
 * start-up registers and makes, and which lazy registrations stay unmade. It checks that the
 * agents are made once and that the DAW is reached only through the connection. It checks how
 * named and factory lookups behave, and which services the session pass, the tracer and analytics
 * receive. It checks that a reset clears process-wide state and that screen holders are found by
 * class name. A separate test checks how environment variables reach the voice connector. The
 * golden test writes the registrations and the construction order as text and compares them with a
 * file in the source tree.
 */
#include "ContainerTestBed.h"

#include "agents/orchestrator/OrchestratorAgentRepository.h"
#include "agents/runtime/AgentIntegration.h"
#include "agents/runtime/AgentTracer.h"
#include "agents/system/YoxAgentSystem.h"
#include "api/client/DefaultApi.h"
#include "api/client/TandrelApi.h"
#include "core/analytics/AnalyticsRouteObserver.h"
#include "core/analytics/AnalyticsService.h"
#include "core/analytics/FirebaseAnalyticsProvider.h"
#include "core/costs/CostsRepository.h"
#include "core/database/MessageDao.h"
#include "core/debug/AgentTester.h"
#include "core/di/FirebaseApp.h"
#include "core/repositories/WindowManagerRepository.h"
#include "presentation/bloc_hooks/Bloc.h"
#include "presentation/navigation/Navigation.h"
#include "realtime/service/OpenAiService.h"
#include "agents/records/AgentRecords.h"
#include "agents/servercommand/TandrelApiServiceTool.h"
#include "agents/subagents/SubAgent.h"
#include "core/config/AppConfig.h"
#include "core/di/InitServiceContainer.h"
#include "core/telemetry/Tracer.h"
#include "daw/connection/DAWConnectionController.h"
#include "dawsim/DawSimProcess.h"
#include "realtime/connector/AgentConnector.h"
#include "realtime/connector/WebSocketAgentConnector.h"
#include "realtime/webrtc/WebRTCAgentConnector.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"
#include "tools/local/LocalCommandTool.h"
#include "agents/sessionpass/SessionPassImpl.h"
#include "agents/tracer/AgentTracerImpl.h"
#include "analyticspeer/AnalyticsPeer.h"
#include "realtime/service/OpenAIServiceImpl.h"

#include <QTemporaryDir>
#include "core/repositories/DawInfoRepository.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tandrel::di {
namespace {

using test::ContainerLog;
using test::ContainerTestBed;
using test::run;

class InitServiceContainerTest : public testing::Test {
protected:
    void build(ServiceContainer& container, ContainerLog* log = nullptr)
    {
        // The log is attached before initServiceContainer runs, so it sees every event of
        // start-up.
        if (log != nullptr)
            log->attach(container);
        run(initServiceContainer(container, bed.settings()));
    }

    ContainerTestBed bed;
};

// Joins keys with ", ": {"a", "b"} gives "a, b", and an empty list gives "".
std::string lookupsText(const std::vector<std::string>& lookups)
{
    std::string text;
    for (const auto& key : lookups)
        text += (text.empty() ? "" : ", ") + key;
    return text;
}

// The registrations with their kinds, what start-up makes and in which order, then what every
// other registration makes at its first lookup. Compared with the file kept beside this test;
// TANDREL_UPDATE_GOLDEN=1 writes it instead.
TEST_F(InitServiceContainerTest, RegistrationsAndConstructionMatchTheGoldenFile)
{
    ServiceContainer container;
    ContainerLog log;
    build(container, &log);

    std::ostringstream out;
    // The text has three sections: the registrations, then what start-up made with each producer's
    // lookups, then what each other registration makes at its first lookup.
    out << "# registrations, in order: number, kind, key\n";
    const auto registrations = container.registrations();
    for (std::size_t i = 0; i < registrations.size(); ++i)
        out << i + 1 << " " << kindName(registrations[i].kind) << " " << registrations[i].key.text() << "\n";
    out << "\n# made while the container is built, in order: key <- what its producer looked up\n";
    for (const auto& event : log.events)
        if (event.type == ContainerEvent::Type::made)
            out << event.key << " <- " << lookupsText(event.lookups) << "\n";
    out << "\n# made at the first lookup after start-up\n";
    for (const auto& registration : registrations) {
        // Registrations already made during start-up are skipped. Factories are not skipped,
        // because each of their lookups makes a new object.
        if (registration.kind != RegistrationKind::factory && container.isMadeKey(registration.key))
            continue;
        // The log is cleared before each lookup, so only that lookup's events are read, and only
        // the made event for this key supplies the lookups.
        log.events.clear();
        std::string outcome;
        try {
            // A failing lookup is written as "fails:" followed by the message instead of failing
            // the test, so a change in which lookups fail also shows in the comparison.
            container.getByKey(registration.key);
            for (const auto& event : log.events)
                if (event.type == ContainerEvent::Type::made && event.key == registration.key.text())
                    outcome = lookupsText(event.lookups);
            // If no made event carries the key, the line reads just "<- ".
            outcome = "<- " + outcome;
        } catch (const std::exception& error) {
            outcome = "fails: " + std::string(error.what());
        }
        out << registration.key.text() << " " << outcome << "\n";
    }

    const std::string golden = test::sourceDir() + "/tests/core/di/golden/container.txt";
    // Only the exact value 1 rewrites the golden file. The test is then skipped rather than
    // compared with the text it has just written.
    if (const char* update = std::getenv("TANDREL_UPDATE_GOLDEN"); update != nullptr && std::string(update) == "1") {
        std::ofstream(golden) << out.str();
        GTEST_SKIP() << "wrote " << golden;
    }
    std::ifstream file(golden);
    ASSERT_TRUE(file.good()) << golden;
    std::stringstream expected;
    expected << file.rdbuf();
    EXPECT_EQ(out.str(), expected.str());
    // The registration count is also checked apart from the file.
    EXPECT_EQ(registrations.size(), 108U);
}

TEST_F(InitServiceContainerTest, LazyRegistrationsOfLaterUseAreStillUnmadeAfterStartUp)
{
    ServiceContainer c;
    build(c);
    const std::vector<std::pair<const char*, bool>> states{
        {"WindowManagerController", c.isMadeKey(c.registrations()[16].key)},
        {"DesktopRouteObserver", c.isMadeKey(ServiceContainer::keyOf<DesktopRouteObserver>({}))},
        {"TandrelApi", c.isMade<api::TandrelApi>()},
        {"DefaultApi", c.isMade<api::DefaultApi>()},
        {"WindowManagerRepository", c.isMade<WindowManagerRepository>()},
        {"AnalyticsRouteObserver", c.isMade<AnalyticsRouteObserver>()},
        {"DAWConnectionController", c.isMade<DAWConnectionController>()},
        {"RouterConfigurator", c.isMadeKey(ServiceContainer::keyOf<RouterConfigurator>({}))},
        {"AgentTesterRepository", c.isMade<AgentTesterRepository>()},
        {"OpenAiService", c.isMade<realtime::OpenAiService>()},
    };
    for (const auto& [name, made] : states)
        EXPECT_FALSE(made) << name;
    // The lazies start-up pulls in are there.
    EXPECT_TRUE(c.isMade<agents::AgentIntegration>());
    EXPECT_TRUE(c.isMade<agents::YoxAgentSystem>());
    EXPECT_TRUE(c.isMade<agents::AgentTracer>());
    EXPECT_TRUE(c.isMade<CostsRepository>());
    EXPECT_TRUE(c.isMade<AnalyticsService>());
}

TEST_F(InitServiceContainerTest, AgentsAreMadeOnceAndTheDawIsReachedOnlyByTheConnection)
{
    // Earlier tests of this program may have talked to the simulator; start from a clean log.
    bed.sim().reset();
    ServiceContainer c;
    ContainerLog log;
    build(c, &log);

    // Each agent must be made exactly once during the whole start-up.
    for (const char* agent : {"SessionAgent", "TrackAgent", "MidiAgent", "NavigationAgent", "RoutingAgent",
                              "SoundAgent", "PluginAgent", "TransportAgent", "ViewAgent", "EditingAgent",
                              "ImportExportAgent", "YoxApplicationAgent", "OrchestratorAgent"})
        EXPECT_EQ(log.madeCount(agent), 1) << agent;
    // Start-up makes twelve websocket connectors and one webrtc connector, which fits a named
    // factory that makes a new connector at each lookup.
    EXPECT_EQ(log.madeCount("AgentConnector \"websocket\""), 12);
    EXPECT_EQ(log.madeCount("AgentConnector \"webrtc\""), 1);
    EXPECT_EQ(log.madeCount("YoxAgentConfig \"track_agent\""), 1);

    // Start-up must send nothing to the simulator.
    EXPECT_TRUE(bed.sim().requestLog().empty()) << "start-up reached the DAW";

    // The first lookup of the connection starts it, and only then does the DAW hear from us.
    auto connection = c.get<DAWConnectionController>();
    // The connection starts from this lookup, and the wait allows up to ten seconds for its first
    // request to reach the simulator.
    EXPECT_TRUE(test::waitUntil([this] { return !bed.sim().requestLog().empty(); }, std::chrono::seconds(10)));
    // A second lookup returns the same controller, so the connection is made only once.
    EXPECT_EQ(c.get<DAWConnectionController>(), connection);
}

// The connection's outcome as the log and the DAW information show it.
TEST_F(InitServiceContainerTest, TheConnectionWritesTheAudioEngineNameOrLogsTheFailure)
{
    // Each round resets the shared simulator and builds a fresh container, so one outcome cannot
    // carry into the next round.
    for (const bool hostReady : {true, false}) {
        SCOPED_TRACE(hostReady ? "host ready" : "host never ready");
        bed.sim().reset();
        bed.sim().setHostReady(hostReady);
        ServiceContainer c;
        build(c);
        // The capture starts after the build and before the connection is looked up, so it holds
        // the connection's lines.
        test::LogCapture log;
        auto dawInfo = c.get<DawInfoRepository>();
        c.get<DAWConnectionController>();
        if (hostReady) {
            EXPECT_TRUE(test::waitUntil([&dawInfo] { return !dawInfo->audioEngineName().empty(); }, std::chrono::seconds(10)))
                << log.text();
            EXPECT_TRUE(log.contains("Retrieved audio engine: " + dawInfo->audioEngineName())) << log.text();
        } else {
            EXPECT_TRUE(test::waitUntil([&log] { return log.contains("Failed to connect to DAW"); }, std::chrono::seconds(20)))
                << log.text();
            // When the host is never ready, the audio engine name stays empty.
            EXPECT_EQ(dawInfo->audioEngineName(), "");
        }
    }
    // Restores readiness on the shared simulator so later tests find the host ready.
    bed.sim().setHostReady(true);
}

TEST_F(InitServiceContainerTest, LookupsAfterStartUp)
{
    ServiceContainer c;
    build(c);

    // The connectors are registered only under names, so an unnamed lookup throws
    // NotRegisteredError.
    EXPECT_THROW(c.get<realtime::AgentConnector>(), NotRegisteredError);
    const auto socket1 = c.get<realtime::AgentConnector>("websocket");
    const auto socket2 = c.get<realtime::AgentConnector>("websocket");
    const auto voice = c.get<realtime::AgentConnector>("webrtc");
    // Two websocket lookups give different objects, because this registration makes a new
    // connector at each lookup.
    EXPECT_NE(socket1, socket2);
    EXPECT_NE(dynamic_cast<realtime::WebSocketAgentConnector*>(socket1.get()), nullptr);
    EXPECT_NE(dynamic_cast<realtime::WebRTCAgentConnector*>(voice.get()), nullptr);

    const auto track1 = c.get<agents::YoxAgentConfig>("track_agent");
    const auto track2 = c.get<agents::YoxAgentConfig>("track_agent");
    // The track_agent configuration behaves the same way: a new object at each lookup, each with
    // the same name.
    EXPECT_NE(track1, track2);
    EXPECT_EQ(track1->name(), track2->name());
    EXPECT_THROW(c.get<agents::YoxAgentConfig>(), NotRegisteredError);

    // AppConfig gives the same pointer at each lookup and reads the bed's localhost environment.
    EXPECT_EQ(c.get<AppConfig>(), c.get<AppConfig>());
    EXPECT_EQ(c.get<AppConfig>()->environment, "localhost");
}

// What the container hands the session pass, the tracer and analytics: the backend's session-pass
// client, the realtime model name, and a Measurement Protocol client with the settings' address.
TEST_F(InitServiceContainerTest, TheSessionPassTheTracerAndAnalyticsGetTheirServices)
{
    // The peer is given the same app id and secret as the settings below, and it records each hit
    // with any problems it finds.
    analyticspeer::AnalyticsPeer peer("1:42:android:feed", "container-secret");
    QTemporaryDir home;
    auto settings = bed.settings();
    settings.analytics.url = peer.url();
    settings.analytics.firebaseAppId = "1:42:android:feed";
    settings.analytics.apiSecret = "container-secret";
    // The analytics instance id file lives in its own temporary directory, apart from the bed's
    // folders.
    settings.analyticsInstanceIdFile = home.filePath("instance").toStdString();
    {
        ServiceContainer c;
        run(initServiceContainer(c, settings));
        // The session pass is a process-wide instance. The container gives it the backend client,
        // and the reset below takes the client away again.
        auto& pass = agents::SessionPassImpl::instance();
        EXPECT_TRUE(pass.sessionPassApi().has_value()) << "the pass reaches the backend's client";

        const auto tracer = std::dynamic_pointer_cast<agents::AgentTracerImpl>(c.get<agents::AgentTracer>());
        ASSERT_NE(tracer, nullptr);
        ASSERT_TRUE(tracer->options().modelName);
        // The tracer's modelName option must give the same name as the realtime service.
        EXPECT_EQ(tracer->options().modelName(), realtime::OpenAIServiceImpl::modelName());

        run(c.get<AnalyticsService>()->logAppOpen());
        ASSERT_TRUE(test::waitUntil([&] { return peer.hits().size() == 1; }));
        EXPECT_TRUE(peer.hits()[0].problems.empty()) << testing::PrintToString(peer.hits()[0].problems);
        EXPECT_EQ(peer.hits()[0].events().at(0).first, "app_open");
        // The client is held weakly so the test itself keeps nothing alive. Its expiry after the
        // reset shows that no strong reference remains.
        const std::weak_ptr<MeasurementProtocolClient> client = c.get<FirebaseAnalyticsProvider>()->client();
        ASSERT_FALSE(client.expired());
        c.reset();
        EXPECT_FALSE(pass.sessionPassApi().has_value());
        EXPECT_TRUE(client.expired()) << "the analytics client goes with the container";
    }
}

// The local tools reach the container's tracer while it lives, and nothing after its reset.
TEST_F(InitServiceContainerTest, TheLocalToolsTraceOnTheContainersTracerUntilItIsReset)
{
    {
        ServiceContainer c;
        build(c);
        const auto tracer = c.get<agents::AgentTracer>();
        // LocalCommandTool's static tracer is the pointer of the container's own tracer.
        EXPECT_EQ(tools::LocalCommandTool::tracer(), tracer.get());
        c.reset();
    }
    // After the reset, the tools have no tracer.
    EXPECT_EQ(tools::LocalCommandTool::tracer(), nullptr);
}

// The screens ask for their holders by class name; each of the nine has a creator.
TEST_F(InitServiceContainerTest, ScreenHoldersAreKnownByTheirClassNames)
{
    ServiceContainer c;
    build(c);
    for (const char* name : {"AuthSingUpCubit", "AuthLoginCubit", "SettingsAudioScreenCubit",
                             "DebugMenuServerSettingsCubit", "DesktopCubit", "DesktopWindowManagerCubit",
                             "DebugMenuAgentTesterCubit", "TextCubit", "YoxAgentCubit"}) {
        try {
            // The holder owns the new object so it is deleted. An exception is recorded against
            // the name, and the loop goes on with the remaining names.
            std::unique_ptr<BlocBase> holder(c.createByClassName<BlocBase>(name));
            EXPECT_NE(holder, nullptr) << name;
        } catch (const std::exception& error) {
            ADD_FAILURE() << name << ": " << error.what();
        }
    }
    // An unknown class name throws NotRegisteredError.
    EXPECT_THROW(c.createByClassName<BlocBase>("CounterCubit"), NotRegisteredError);
}

TEST_F(InitServiceContainerTest, AContainerBuildsAgainAfterTheFirstIsReset)
{
    {
        ServiceContainer first;
        build(first);
        // The tool instance and the global TracerProvider are process-wide. The reset clears both,
        // and the default Firebase app too, so the next build can set them again.
        EXPECT_TRUE(agents::TandrelApiServiceTool::hasInstance());
        EXPECT_NE(TracerProvider::global(), nullptr);
        first.reset();
        EXPECT_FALSE(agents::TandrelApiServiceTool::hasInstance());
        EXPECT_EQ(TracerProvider::global(), nullptr);
        EXPECT_EQ(FirebaseApp::defaultApp(), nullptr);
    }
    ServiceContainer second;
    ContainerLog log;
    build(second, &log);
    // The rebuilt container has the same 108 registrations and makes the tool exactly once.
    EXPECT_EQ(second.registrationCount(), 108U);
    EXPECT_EQ(log.madeCount("TandrelApiServiceTool"), 1);
}

TEST_F(InitServiceContainerTest, TwoContainersAtOnceFailAtTheProcessWideTool)
{
    ServiceContainer first;
    build(first);
    ServiceContainer second;
    try {
        // The tool belongs to the whole process, so the second build throws a StateError whose
        // message mentions "already", while the first container keeps the instance.
        build(second);
        FAIL() << "the second container built beside the first";
    } catch (const StateError& error) {
        EXPECT_NE(std::string(error.what()).find("already"), std::string::npos) << error.what();
    }
    // It stopped there: nothing after the tool was registered.
    EXPECT_FALSE(second.isRegistered<agents::TandrelApiServiceTool>());
    EXPECT_FALSE(second.isRegistered<MessageDao>());
    EXPECT_TRUE(agents::TandrelApiServiceTool::hasInstance());
}

} // namespace
} // namespace tandrel::di

namespace tandrel::di {
namespace {

// The voice connector gets the voice connection's settings as the environment gives them.
TEST(ContainerVoiceSettings, TheEnvironmentReachesTheVoiceConnector)
{
    // A null variable means the variable is unset. Per the cases, an unset variable keeps its
    // setting on, "1" keeps it on, and "0" or an empty value turns it off.
    struct Case {
        const char* echo;
        const char* noise;
        const char* gain;
        realtime::VoiceProcessing expected;
    };
    const std::vector<Case> cases = {
        {nullptr, nullptr, nullptr, {true, true, true}},
        {"0", nullptr, nullptr, {false, true, true}},
        {"1", "", "0", {true, false, false}},
        {"0", "0", "0", {false, false, false}},
    };
    ContainerTestBed bed;
    for (const auto& c : cases) {
        const std::pair<const char*, const char*> variables[] = {
            {"TANDREL_ECHO_CANCELLATION", c.echo}, {"TANDREL_NOISE_SUPPRESSION", c.noise}, {"TANDREL_AUTO_GAIN_CONTROL", c.gain}};
        for (const auto& [name, value] : variables)
            value ? qputenv(name, value) : qunsetenv(name);
        // The STUN server variable is set to an empty value every round, and the connector must
        // receive it as empty.
        qputenv("TANDREL_STUN_SERVER", "");
        ContainerSettings settings = bed.settings();
        // Only voice processing and the STUN server are taken from the environment; everything
        // else stays the bed's loopback settings.
        const ContainerSettings read = ContainerSettings::fromEnvironment();
        settings.voiceProcessing = read.voiceProcessing;
        settings.stunServer = read.stunServer;
        ServiceContainer container;
        run(initServiceContainer(container, settings));
        const auto voice = std::dynamic_pointer_cast<realtime::WebRTCAgentConnector>(
            container.get<realtime::AgentConnector>("webrtc"));
        ASSERT_NE(voice, nullptr);
        const realtime::VoiceProcessing& got = voice->settings().processing;
        EXPECT_EQ(got.echoCancellation, c.expected.echoCancellation) << c.echo;
        EXPECT_EQ(got.noiseSuppression, c.expected.noiseSuppression) << c.noise;
        EXPECT_EQ(got.autoGainControl, c.expected.autoGainControl) << c.gain;
        EXPECT_EQ(voice->settings().stunServer, "");
    }
    // Removes the four variables so later tests start without them.
    for (const char* name : {"TANDREL_ECHO_CANCELLATION", "TANDREL_NOISE_SUPPRESSION", "TANDREL_AUTO_GAIN_CONTROL",
                             "TANDREL_STUN_SERVER"})
        qunsetenv(name);
}

} // namespace
} // namespace tandrel::di
