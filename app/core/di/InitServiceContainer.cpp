/*
 * Fills a ServiceContainer with the application's services in the order of the trailing numbers.
 * It awaits, one after another, the five asynchronous singletons: app config, API service, the
 * "yox_api" HTTP client, FirebaseApp and the DAW facade, each within the settings' await bound.
 * Producers fetch what they need from the container, so the registrations they reach must already
 * exist. Many producers hand `owned` the object together with the shared pointers whose objects it
 * refers to by reference. Several producers add reset hooks that clear process-wide state when the
 * container is reset.
 */
#include "core/di/InitServiceContainer.h"

#include "core/di/ContainerGroups.h"
#include "core/di/ContainerModules.h"

#include "agents/memory/OptimizedSessionMemoryProvider.h"
#include "agents/orchestrator/OrchestratorAgentFunctionCallController.h"
#include "agents/orchestrator/OrchestratorAgentImpl.h"
#include "agents/servercommand/TandrelApiServiceTool.h"
#include "agents/sessionpass/SessionPassImpl.h"
#include "agents/subagents/InstrumentDefaultsPromptEnricher.h"
#include "agents/subagents/SubAgent.h"
#include "agents/system/AgentIntegrationImpl.h"
#include "agents/system/ClearConversationHistoryNotifier.h"
#include "agents/system/LegacyToolExecutor.h"
#include "agents/system/YoxAgentSystem.h"
#include "agents/tracer/AgentTracerImpl.h"
#include "agents/tracer/UserProfileSource.h"
#include "agents/usage/SessionUsageImpl.h"
#include "api/YoxApiImpl.h"
#include "api/client/DefaultApi.h"
#include "api/client/TandrelApi.h"
#include "api/client/YoxApiService.h"
#include "api/http/HttpClient.h"
#include "api/interceptor/AuthInterceptor.h"
#include "core/account/AuthRepositoryImpl.h"
#include "core/account/FirebaseAuthErrorCodeMapper.h"
#include "core/analytics/AnalyticsRouteObserver.h"
#include "core/analytics/AnalyticsService.h"
#include "core/analytics/FirebaseAnalyticsProvider.h"
#include "core/analytics/ScreenClasses.h"
#include "core/paths/AppPaths.h"
#include "core/audio/AudioDeviceRepository.h"
#include "core/costs/AgentSessionRepositoryImpl.h"
#include "core/costs/CostsRepositoryImpl.h"
#include "core/costs/ModelCostsDatasource.h"
#include "core/database/MessageDao.h"
#include "core/database/YoxDatabase.h"
#include "core/debug/AgentTester.h"
#include "core/debug/ParsedCommandSpan.h"
#include "core/debug/YoxDebugServer.h"
#include "core/messages/DawSessionStateDataSource.h"
#include "core/messages/Mappers.h"
#include "core/messages/MessageNetworkMapper.h"
#include "core/messages/MessageRepositoryImpl.h"
#include "core/repositories/ApplicationSettingsRepository.h"
#include "core/repositories/DawInfoRepository.h"
#include "core/repositories/FirebaseUserProfileDataMapper.h"
#include "core/repositories/UserProfileRepositoryImpl.h"
#include "core/telemetry/Tracer.h"
#include "daw/commands/DAWFacade.h"
#include "daw/connection/DAWConnectionController.h"
#include "presentation/navigation/Navigation.h"
#include "realtime/AudioLevelDataSource.h"
#include "realtime/connector/WebSocketAgentConnector.h"
#include "realtime/entities/OpenAiResponseMessageMapper.h"
#include "realtime/service/AuthToken.h"
#include "realtime/service/OpenAIServiceImpl.h"
#include "realtime/webrtc/WebRTCAgentConnector.h"
#include "tools/configs/DomainAgentConfigs.h"
#include "tools/local/LocalCommandTool.h"


namespace tandrel::di {

using namespace tandrel::agents;
using realtime::AgentConnector;

namespace {

// One object of each module class, made before the first registration.
struct Modules {
    // Producers capture this struct by shared pointer, so the modules and the settings live as
    // long as any registration that uses them.
    SessionPassModule sessionPass;
    DebugServerModule debugServer;
    ConfigManagerModule configManager;
    ApiModule api;
    HttpClientModule httpClient;
    AnalyticsModule analytics;
    FirebaseModule firebase;
    TraceModule trace;
    DawModule daw;
    ContainerSettings settings;
};

// The tracer reads the signed-in user from the backend profile.
class ProfileUserSource : public UserProfileSource {
public:
    // The profile source only reads the signed-in user; the repository is shared with the
    // container's own registration.
    explicit ProfileUserSource(std::shared_ptr<UserProfileRepository> profiles) : m_profiles(std::move(profiles)) {}

    QCoro::Task<std::optional<TracedUser>> getUserProfileData() override
    {
        // A local copy lives in the coroutine frame, so the repository stays alive across the
        // await even if this source is destroyed meanwhile.
        auto profiles = m_profiles;
        const auto profile = co_await profiles->getUserProfileData();
        // No profile gives no traced user. Otherwise only the profile's id and email are passed
        // on.
        if (!profile)
            co_return std::nullopt;
        co_return TracedUser{profile->id, profile->email};
    }

private:
    std::shared_ptr<UserProfileRepository> m_profiles;
};

// Screen views for analytics from the navigator's reports.
class AnalyticsNavigatorObserver : public NavigatorObserver {
public:
    // Turns route names into analytics routes, each paired with the screen class that
    // screenClassOfRoute derives from the name.
    explicit AnalyticsNavigatorObserver(std::shared_ptr<AnalyticsRouteObserver> observer)
        : m_observer(std::move(observer))
    {
    }
    void didPush(const std::optional<std::string>& route, const std::optional<std::string>& previous) override
    {
        // The pushed route is always reported, even when its name is empty. The previous route is
        // reported only when there is one.
        m_observer->didPush(routeOf(route), optionalRouteOf(previous));
    }
    void didPop(const std::optional<std::string>& route, const std::optional<std::string>& revealed) override
    {
        m_observer->didPop(routeOf(route), optionalRouteOf(revealed));
    }
    void didReplace(const std::optional<std::string>& newRoute, const std::optional<std::string>& oldRoute) override
    {
        // Unlike push and pop, either side of a replacement may be absent.
        m_observer->didReplace(optionalRouteOf(newRoute), optionalRouteOf(oldRoute));
    }

private:
    // An empty name still yields a route, whose name and screen class come from the empty value.
    static AnalyticsRoute routeOf(const std::optional<std::string>& name)
    {
        return AnalyticsRoute{name, screenClassOfRoute(name)};
    }
    static std::optional<AnalyticsRoute> optionalRouteOf(const std::optional<std::string>& name)
    {
        if (!name)
            return std::nullopt;
        return routeOf(name);
    }
    std::shared_ptr<AnalyticsRouteObserver> m_observer;
};

template <class T>
std::shared_ptr<T> make() { return std::make_shared<T>(); }

// A domain configuration factory: the settings (unused by the builders), the facade, then the
// module's build, every lookup anew.
template <class Module>
void registerAgentConfig(ServiceContainer& c, const char* instanceName)
{
    // A factory rather than a singleton: registerSubAgent moves the configuration out of the
    // object it gets, so each lookup needs a fresh one.
    c.registerFactory<YoxAgentConfig>(
        [](ServiceContainer& c) {
            auto settings = c.get<ApplicationSettingsRepository>();
            auto facade = c.get<DAWFacade>();
            return std::make_shared<YoxAgentConfig>(Module::create(std::move(settings), std::move(facade)));
        },
        instanceName);
}

template <class Controller>
void registerController(ServiceContainer& c)
{
    // One controller per controller type. The matching sub-agent and the executor-based services
    // share it.
    c.registerSingleton<Controller>([](ServiceContainer& c) {
        auto executor = c.get<LegacyToolExecutor>();
        auto tracer = c.get<AgentTracer>();
        auto notifier = c.get<ClearConversationHistoryNotifier>();
        return owned(std::make_unique<Controller>(*executor, *tracer, *notifier), {executor, tracer, notifier});
    });
}

// A domain agent: its configuration by instance name, the agent system, a new WebSocket
// connector, its controller, the costs, the session pass and the tracer (and the enricher for the
// two that make tracks).
template <class Agent, class Controller, bool enriched = false>
void registerSubAgent(ServiceContainer& c, const char* configName)
{
    // configName is captured as a raw pointer, so it must have static storage; every call below
    // passes a string literal.
    c.registerFactory<Agent>([configName](ServiceContainer& c) {
        auto config = c.get<YoxAgentConfig>(configName);
        auto system = c.get<YoxAgentSystem>();
        // The websocket registration is a factory, so each sub-agent gets its own connector. The
        // connector is moved into the agent and kept out of the list below.
        auto connector = release(c.get<AgentConnector>("websocket"));
        auto controller = c.get<Controller>();
        auto costs = c.get<CostsRepository>();
        auto sessionPass = c.get<SessionPass>();
        auto tracer = c.get<AgentTracer>();
        SubAgentServices services{*system, *costs, *sessionPass, *tracer, &SessionUsageImpl::instance(), {}, {}};
        std::vector<std::shared_ptr<void>> keep{system, controller, costs, sessionPass, tracer};
        // Only TrackAgent and SoundAgent are registered with enriched set to true.
        if constexpr (enriched) {
            auto enricher = c.get<InstrumentDefaultsPromptEnricher>();
            keep.push_back(enricher);
            return owned(std::make_unique<Agent>(std::move(*config), std::move(connector), *controller, services, *enricher),
                         std::move(keep));
        } else {
            return owned(std::make_unique<Agent>(std::move(*config), std::move(connector), *controller, services),
                         std::move(keep));
        }
    });
}

} // namespace

// Settings are taken by value and moved into the shared modules. The coroutine suspends at each
// awaited registration, so the container must outlive the returned task.
QCoro::Task<void> initServiceContainer(ServiceContainer& container, ContainerSettings settings)
{
    ServiceContainer& c = container;
    auto m = std::make_shared<Modules>();
    m->settings = std::move(settings);
    const std::chrono::milliseconds bound = m->settings.awaitBound;

    // Registrations 1 to 7 are mappers made anew for each lookup; none of them takes a dependency.
    c.registerFactory<InstrumentDefaultsPromptEnricher>([](ServiceContainer&) { return make<InstrumentDefaultsPromptEnricher>(); }); // 1
    c.registerFactory<MessageNetworkMapper>([](ServiceContainer&) { return make<MessageNetworkMapper>(); });           // 2
    c.registerFactory<FirebaseUserProfileDataMapper>([](ServiceContainer&) { return make<FirebaseUserProfileDataMapper>(); }); // 3
    c.registerFactory<OpenAiResponseMessageMapper>([](ServiceContainer&) { return make<OpenAiResponseMessageMapper>(); }); // 4
    c.registerFactory<MessageSessionDbMapper>([](ServiceContainer&) { return make<MessageSessionDbMapper>(); });       // 5
    c.registerFactory<FirebaseAuthErrorCodeMapper>([](ServiceContainer&) { return make<FirebaseAuthErrorCodeMapper>(); }); // 6
    c.registerFactory<MessageDbMapper>([](ServiceContainer&) { return make<MessageDbMapper>(); });                     // 7
    // A factory, so each user gets its own interceptor. The token provider reads the default-app
    // slot on every call, so interceptors made before FirebaseApp still reach the signed-in user
    // once it is set.
    c.registerFactory<AuthInterceptor>([](ServiceContainer&) {                                                          // 8
        return std::make_shared<AuthInterceptor>(std::make_shared<DefaultAppIdTokenProvider>());
    });
    c.registerSingleton<SessionPass>([m](ServiceContainer& c) -> std::shared_ptr<SessionPass> {                     // 9
        auto pass = m->sessionPass.sessionPass();
        // The backend client is made later in the build: the pass asks for it at every post (and
        // logs what this raises when it cannot be made).
        pass->setSessionPassApiProvider([&c]() -> std::optional<api::SessionPassApi> {
            return c.get<api::TandrelApi>()->getSessionPassApi();
        });
        c.addResetHook([pass] { pass->setSessionPassApiProvider({}); });
        return pass;
    });
    c.registerSingleton<YoxDebugServer>([m](ServiceContainer&) { return m->debugServer.debugServer(); });              // 10
    registerPreferencesStore(c);                                                                                       // 11
    c.registerSingleton<ModelCostsDatasource>([](ServiceContainer&) { return make<ModelCostsDatasource>(); });         // 12
    c.registerSingleton<realtime::AudioLevelDataSource>([](ServiceContainer&) { return make<realtime::AudioLevelDataSource>(); }); // 13
    c.registerSingleton<YoxDatabase>([](ServiceContainer&) {                                                           // 14
        // The database is opened at the application-support file that DatabaseConnection chooses.
        return std::make_shared<YoxDatabase>(DatabaseConnection::applicationSupportFile());
    });
    registerPreventFromResizeClickController(c);                                                                       // 15
    { // 16
        // Named first: g++ 12 mishandles temporaries inside a co_await expression.
        ServiceContainer::AsyncProducer<AppConfig> producer = [m](ServiceContainer&) { return m->configManager.appConfig(m->settings.appVersion); };
        // Awaited before any registration that reads AppConfig; registrations 23, 36 and 43 call
        // get on it.
        auto registration = c.registerSingletonAsync<AppConfig>(std::move(producer), std::string(), bound);
        co_await std::move(registration);
    }
    registerWindowManagerController(c);                                                                                // 17
    c.registerLazySingleton<ClearConversationHistoryNotifier>([](ServiceContainer&) { return make<ClearConversationHistoryNotifier>(); }); // 18
    c.registerLazySingleton<DesktopRouteObserver>([](ServiceContainer&) { return make<DesktopRouteObserver>(); });     // 19
    c.registerLazySingleton<FirebaseAnalyticsProvider>([m](ServiceContainer& c) {                                    // 20
        const auto& options = m->settings.analytics;
        // Without complete analytics options, the provider is made with no client, so no event
        // goes out.
        if (!options.enabled())
            return make<FirebaseAnalyticsProvider>();
        // Example: an application-support folder of "/data" with no file set gives
        // "/data/analytics_instance_id".
        const std::string idFile = m->settings.analyticsInstanceIdFile.empty()
                                       ? AppPaths::applicationSupport() + "/analytics_instance_id"
                                       : m->settings.analyticsInstanceIdFile;
        auto provider = std::make_shared<FirebaseAnalyticsProvider>(
            std::make_shared<MeasurementProtocolClient>(options, appInstanceIdAt(idFile)));
        // Work left waiting at the reset (a span waiting for the profile, which keeps the sign-in
        // service and so analytics) may keep the provider; its client goes with the container all
        // the same.
        std::weak_ptr<FirebaseAnalyticsProvider> weak = provider;
        // The hook holds only a weak pointer, so it neither keeps the provider alive nor touches
        // one that is already gone.
        c.addResetHook([weak] {
            if (const auto kept = weak.lock())
                kept->dropClient();
        });
        return provider;
    });
    registerAudioLevelRepository(c);                                                                                   // 21
    registerDawInfoRepository(c);                                                                                      // 22
    { // 23
        // Named first: g++ 12 mishandles temporaries inside a co_await expression.
        ServiceContainer::AsyncProducer<api::YoxApiService> producer = [m](ServiceContainer& c) {
            // AppConfig is ready because registration 16 was awaited. The interceptor is a
            // factory, so this service gets its own.
            auto config = c.get<AppConfig>();
            auto interceptor = c.get<AuthInterceptor>();
            return m->api.yoxApiService(*config, std::move(interceptor));
        };
        auto registration = c.registerSingletonAsync<api::YoxApiService>(std::move(producer), std::string(), bound);
        co_await std::move(registration);
    }
    c.registerSingleton<TandrelApiServiceTool>([](ServiceContainer& c) {                                               // 24
        // The tool is a process-wide instance owned by its class. The no-op deleter stops the
        // container's pointer from deleting it.
        auto& tool = TandrelApiServiceTool::create(c.get<api::YoxApiService>());
        // Process-wide: the container forgets it at reset so another container can make its own.
        c.addResetHook([] { TandrelApiServiceTool::resetInstance(); });
        return std::shared_ptr<TandrelApiServiceTool>(&tool, [](TandrelApiServiceTool*) {});
    });
    c.registerFactory<AgentConnector>(                                                                                 // 25
        [](ServiceContainer&) {
            return owned<AgentConnector>(std::make_unique<realtime::WebSocketAgentConnector>());
        },
        "websocket");
    c.registerLazySingleton<api::TandrelApi>([](ServiceContainer& c) { return c.get<api::YoxApiService>()->tandrelApi(); }); // 26
    c.registerSingleton<MessageDao>([](ServiceContainer& c) { return std::make_shared<MessageDao>(c.get<YoxDatabase>()); }); // 27
    c.registerSingleton<OpenAiSessionDao>([](ServiceContainer& c) { return std::make_shared<OpenAiSessionDao>(c.get<YoxDatabase>()); }); // 28
    registerAppPermissionRepository(c);                                                                                // 29
    registerOrchestratorAgentRepository(c);                                                                            // 30
    c.registerLazySingleton<api::DefaultApi>([](ServiceContainer& c) {                                                 // 31
        return std::make_shared<api::DefaultApi>(c.get<api::TandrelApi>()->getDefaultApi());
    });
    { // 32
        // Named first: g++ 12 mishandles temporaries inside a co_await expression.
        ServiceContainer::AsyncProducer<HttpClient> producer = [m](ServiceContainer& c) { return m->httpClient.yoxApiHttpClient(c.get<AuthInterceptor>()); };
        // Registered under the name "yox_api"; registration 33 looks it up by the same name.
        auto registration = c.registerSingletonAsync<HttpClient>(std::move(producer), std::string("yox_api"), bound);
        co_await std::move(registration);
    }
    c.registerSingleton<YoxApi>([](ServiceContainer& c) {                                                              // 33
        auto client = c.get<HttpClient>("yox_api");
        return owned<YoxApi>(std::make_unique<YoxApiImpl>(*client), {client});
    });
    c.registerLazySingleton<AgentTestSpanValidationRepository>([](ServiceContainer&) -> std::shared_ptr<AgentTestSpanValidationRepository> { // 34
        return make<AgentTestSpanValidationRepositoryImpl>();
    });
    using AnalyticsProviders = std::vector<std::shared_ptr<AnalyticsProvider>>;
    // A lazy singleton keyed by the vector type itself. AnalyticsService reads it at 38, and it
    // includes the Firebase provider from 20.
    c.registerLazySingleton<AnalyticsProviders>([m](ServiceContainer& c) {                                            // 35
        return m->analytics.analyticsProviders(c.get<FirebaseAnalyticsProvider>());
    });
    { // 36
        // Named first: g++ 12 mishandles temporaries inside a co_await expression.
        ServiceContainer::AsyncProducer<FirebaseApp> producer = [m](ServiceContainer& c) {
            // The hook is added when the producer runs and clears the process-wide default app at
            // reset, so a later container starts without it.
            auto config = c.get<AppConfig>();
            c.addResetHook([] { FirebaseApp::setDefaultApp(nullptr); });
            return m->firebase.firebase(*config, m->settings);
        };
        auto registration = c.registerSingletonAsync<FirebaseApp>(std::move(producer), std::string(), bound);
        co_await std::move(registration);
    }
    // Tests can pass their own audio enumerator through the settings.
    registerAudioDeviceRepository(c, m->settings);                                                                     // 37
    c.registerLazySingleton<AnalyticsService>([](ServiceContainer& c) {                                               // 38
        return std::make_shared<AnalyticsService>(*c.get<AnalyticsProviders>());
    });
    c.registerSingleton<AgentSessionRepository>([](ServiceContainer& c) -> std::shared_ptr<AgentSessionRepository> { // 39
        return std::make_shared<AgentSessionRepositoryImpl>(c.get<YoxApi>());
    });
    registerWindowManagerRepository(c);                                                                                // 40
    c.registerLazySingleton<CostsRepository>([](ServiceContainer& c) -> std::shared_ptr<CostsRepository> {            // 41
        auto sessionPass = c.get<SessionPass>();
        auto modelCosts = c.get<ModelCostsDatasource>();
        auto sessions = c.get<AgentSessionRepository>();
        return std::make_shared<CostsRepositoryImpl>(std::move(sessionPass), std::move(modelCosts), std::move(sessions));
    });
    registerApplicationSettingsRepository(c);                                                                          // 42
    c.registerSingleton<TracerProvider>([m](ServiceContainer& c) {                                                     // 43
        auto config = c.get<AppConfig>();
        // Null when the validation repository is not a SpanProcessor; the tracer provider is then
        // built without it.
        auto validation = std::dynamic_pointer_cast<SpanProcessor>(c.get<AgentTestSpanValidationRepository>());
        // Clears the global tracer provider at reset, so a later container can install its own.
        c.addResetHook([] { TracerProvider::setGlobal(nullptr); });
        return m->trace.tracerProvider(*config, std::move(validation));
    });
    c.registerSingleton<AuthRepository>([m](ServiceContainer& c) -> std::shared_ptr<AuthRepository> {                 // 44
        auto mapper = c.get<FirebaseAuthErrorCodeMapper>();
        auto analytics = c.get<AnalyticsService>();
        auto database = c.get<YoxDatabase>();
        auto firebase = c.get<FirebaseApp>();
        // Without a crash reporter in the settings, a user holder that does nothing takes its
        // place.
        std::shared_ptr<CrashReporterUser> crashUser = m->settings.crashReporterUser;
        if (!crashUser)
            crashUser = std::make_shared<NoCrashReporterUser>();
        return owned<AuthRepository>(
            std::make_unique<AuthRepositoryImpl>(*mapper, *analytics, *database, *firebase->account,
                                                 *firebase->googleSignIn, *crashUser),
            {analytics, database, firebase, crashUser});
    });
    // Named "agent_tracer"; the AgentTracer at 63 looks it up by this name.
    c.registerSingleton<Tracer>([m](ServiceContainer& c) { return m->trace.agentTracer(*c.get<TracerProvider>()); }, // 45
                                "agent_tracer");
    c.registerFactory<AgentConnector>(                                                                                 // 46
        [m](ServiceContainer& c) {
            auto devices = c.get<AudioDeviceRepository>();
            auto levels = c.get<realtime::AudioLevelDataSource>();
            realtime::WebRTCConnectorSettings settings;
            // A STUN server set to "" is still applied and means none. Only an unset value keeps
            // the connector's default.
            if (m->settings.stunServer)
                settings.stunServer = *m->settings.stunServer;
            // An empty address leaves the connector's list of local addresses untouched, so
            // candidates come from every interface.
            if (!m->settings.iceLocalAddress.empty())
                settings.iceLocalAddresses = {m->settings.iceLocalAddress};
            // The microphone processing flags are always copied from the settings.
            settings.processing = m->settings.voiceProcessing;
            return owned<AgentConnector>(std::make_unique<realtime::WebRTCAgentConnector>(*devices, *levels, settings));
        },
        "webrtc");
    registerAuthSingUpCubit(c);                                                                                        // 47
    registerAuthLoginCubit(c);                                                                                         // 48
    { // 49
        // Named first: g++ 12 mishandles temporaries inside a co_await expression.
        ServiceContainer::AsyncProducer<DAWFacade> producer = [m](ServiceContainer& c) { return m->daw.dawFacade(dawAppSettingsProvider(c), m->settings); };
        // Awaited before registrations 55, 56, 58, 66 and the agent configurations, all of which
        // fetch the facade.
        auto registration = c.registerSingletonAsync<DAWFacade>(std::move(producer), std::string(), bound);
        co_await std::move(registration);
    }
    c.registerLazySingleton<AnalyticsRouteObserver>([](ServiceContainer& c) {                                         // 50
        auto analytics = c.get<AnalyticsService>();
        return owned(std::make_unique<AnalyticsRouteObserver>(*analytics), {analytics});
    });
    registerAgentConfig<tools::RoutingAgentModule>(c, "routing_agent");                                               // 51
    registerSettingsAudioScreenCubit(c);                                                                               // 52
    registerAgentConfig<tools::ImportExportAgentModuleConfig>(c, "import_export_agent");                              // 53
    registerAgentConfig<tools::NavigationAgentModule>(c, "navigation_agent");                                         // 54
    c.registerSingleton<SessionStateDataSource>([](ServiceContainer& c) -> std::shared_ptr<SessionStateDataSource> { // 55
        return std::make_shared<DawSessionStateDataSource>(c.get<DAWFacade>());
    });
    c.registerSingleton<OptimizedSessionMemoryProvider>([](ServiceContainer& c) {                                     // 56
        return std::make_shared<OptimizedSessionMemoryProvider>(c.get<DAWFacade>());
    });
    c.registerSingleton<YoxDebugServerRepository>([](ServiceContainer& c) -> std::shared_ptr<YoxDebugServerRepository> { // 57
        auto repository = std::make_shared<YoxDebugServerRepositoryImpl>(c.get<YoxDebugServer>());
        // The repository is initialized before the container hands it out.
        repository->init();
        return repository;
    });
    c.registerLazySingleton<DAWConnectionController>([m](ServiceContainer& c) {                                       // 58
        auto facade = c.get<DAWFacade>();
        auto dawInfo = c.get<DawInfoRepository>();
        // The settings reach the connection so tests can set its timings through dawTimings.
        return m->daw.dawConnection(std::move(facade), std::move(dawInfo), m->settings);
    });
    registerAgentConfig<tools::ViewAgentModuleConfig>(c, "view_agent");                                               // 59
    c.registerSingleton<UserProfileRepository>([](ServiceContainer& c) -> std::shared_ptr<UserProfileRepository> {   // 60
        auto api = c.get<YoxApi>();
        auto auth = c.get<AuthRepository>();
        auto firebase = c.get<FirebaseApp>();
        auto mapper = c.get<FirebaseUserProfileDataMapper>();
        return owned<UserProfileRepository>(
            std::make_unique<UserProfileRepositoryImpl>(*api, *auth, *firebase->account, *mapper), {api, auth, firebase});
    });
    registerAgentConfig<tools::TrackAgentConfigModule>(c, "track_agent");                                             // 61
    registerDebugMenuServerSettingsCubit(c);                                                                           // 62
    c.registerLazySingleton<AgentTracer>([](ServiceContainer& c) -> std::shared_ptr<AgentTracer> {                   // 63
        // Fetches the tracer registered under "agent_tracer" at 45.
        auto tracer = c.get<Tracer>("agent_tracer");
        auto profiles = c.get<UserProfileRepository>();
        AgentTracerOptions options;
        // The model name is asked for each time the tracer needs it, not fixed when the tracer is
        // made.
        options.modelName = [] { return realtime::OpenAIServiceImpl::modelName(); };
        auto agentTracer = std::make_shared<AgentTracerImpl>(
            std::move(tracer), std::make_shared<ProfileUserSource>(std::move(profiles)), std::move(options));
        // The local tools trace their commands on it; they ask on every call.
        std::weak_ptr<AgentTracer> weak = agentTracer;
        tools::LocalCommandTool::Services services;
        services.tracer = [weak]() -> AgentTracer* { return weak.lock().get(); };
        tools::LocalCommandTool::setServices(std::move(services));
        // The tool services are process-wide, so the reset hook removes them together with the
        // container.
        c.addResetHook([] { tools::LocalCommandTool::resetServices(); });
        return agentTracer;
    });
    registerAgentConfig<tools::MidiAgentConfigModule>(c, "midi_agent");                                               // 64
    registerAgentConfig<tools::SessionAgentConfigModule>(c, "session_agent");                                         // 65
    c.registerLazySingleton<YoxAgentSystem>([](ServiceContainer& c) {                                                 // 66
        auto system = std::make_shared<YoxAgentSystem>(c.get<DAWFacade>());
        // The agent system is initialized before it is returned, so every user gets it ready.
        system->initialize();
        return system;
    });
    registerAgentConfig<tools::YoxApplicationAgentConfigModule>(c, "yoxapplication_agent");                           // 67
    c.registerLazySingleton<AgentIntegration>([](ServiceContainer& c) -> std::shared_ptr<AgentIntegration> {         // 68
        auto system = c.get<YoxAgentSystem>();
        auto memory = c.get<OptimizedSessionMemoryProvider>();
        return owned<AgentIntegration>(std::make_unique<AgentIntegrationImpl>(*system, *memory), {system, memory});
    });
    registerAgentConfig<tools::PluginAgentConfigModule>(c, "plugin_agent");                                           // 69
    registerAgentConfig<tools::TransportAgentConfigModule>(c, "transport_agent");                                     // 70
    registerAgentConfig<tools::SoundAgentConfigModule>(c, "sound_agent");                                             // 71
    c.registerSingleton<MessageRepository>([](ServiceContainer& c) -> std::shared_ptr<MessageRepository> {           // 72
        auto sessionDao = c.get<OpenAiSessionDao>();
        auto messageDao = c.get<MessageDao>();
        auto api = c.get<YoxApi>();
        auto sessionState = c.get<SessionStateDataSource>();
        auto database = c.get<YoxDatabase>();
        return std::make_shared<MessageRepositoryImpl>(std::move(database), std::move(sessionDao), std::move(messageDao),
                                                       std::move(api), std::move(sessionState));
    });
    c.registerLazySingleton<RouterConfigurator>([](ServiceContainer& c) {                                             // 73
        // Each configurator gets a new analytics adapter wrapped around the shared route observer
        // from 50.
        auto analytics = std::make_shared<AnalyticsNavigatorObserver>(c.get<AnalyticsRouteObserver>());
        std::vector<std::shared_ptr<NavigatorObserver>> observers{analytics, c.get<DesktopRouteObserver>()};
        return std::make_shared<RouterConfigurator>(std::move(observers));
    });
    registerDesktopCubit(c);                                                                                           // 74
    registerAgentConfig<tools::EditingAgentModuleConfig>(c, "editing_agent");                                         // 75
    registerDesktopWindowManagerCubit(c);                                                                              // 76
    c.registerLazySingleton<AgentTesterRepository>([](ServiceContainer&) -> std::shared_ptr<AgentTesterRepository> { // 77
        return make<AgentTesterRepositoryImpl>();
    });
    registerDebugMenuAgentTesterCubit(c);                                                                              // 78
    c.registerSingleton<LegacyToolExecutor>([](ServiceContainer& c) {                                                  // 79
        // The static casts require registrations 68 and 9 to produce AgentIntegrationImpl and
        // SessionPassImpl objects.
        auto integration = std::static_pointer_cast<AgentIntegrationImpl>(c.get<AgentIntegration>());
        auto facade = c.get<DAWFacade>();
        auto sessionPass = std::static_pointer_cast<SessionPassImpl>(c.get<SessionPass>());
        auto tracer = c.get<AgentTracer>();
        auto notifier = c.get<ClearConversationHistoryNotifier>();
        auto orchestratorRepository = c.get<OrchestratorAgentRepository>();
        return owned(std::make_unique<LegacyToolExecutor>(*integration, facade, *sessionPass, *tracer, *notifier,
                                                          *orchestratorRepository),
                     {integration, sessionPass, tracer, notifier, orchestratorRepository});
    });
    registerTextCubit(c);                                                                                              // 80
    registerController<TrackFunctionCallController>(c);                                                                // 81
    registerController<ImportExportFunctionCallController>(c);                                                         // 82
    registerController<TransportFunctionCallController>(c);                                                            // 83
    registerController<MidiFunctionCallController>(c);                                                                 // 84
    registerController<PluginFunctionCallController>(c);                                                               // 85
    registerController<NavigationFunctionCallController>(c);                                                           // 86
    registerController<YoxApplicationFunctionCallController>(c);                                                       // 87
    registerController<EditingFunctionCallController>(c);                                                              // 88
    registerController<ViewFunctionCallController>(c);                                                                 // 89
    registerController<RoutingFunctionCallController>(c);                                                              // 90
    registerController<SoundFunctionCallController>(c);                                                                // 91
    registerController<SessionFunctionCallController>(c);                                                              // 92
    // Each name matches one registered with registerAgentConfig above. The controller
    // registrations at 81 to 92 come first, though each is only a registration.
    registerSubAgent<PluginAgent, PluginFunctionCallController>(c, "plugin_agent");                                   // 93
    registerSubAgent<ViewAgent, ViewFunctionCallController>(c, "view_agent");                                         // 94
    registerSubAgent<TrackAgent, TrackFunctionCallController, true>(c, "track_agent");                                // 95
    registerSubAgent<SessionAgent, SessionFunctionCallController>(c, "session_agent");                                // 96
    registerSubAgent<YoxApplicationAgent, YoxApplicationFunctionCallController>(c, "yoxapplication_agent");           // 97
    registerSubAgent<TransportAgent, TransportFunctionCallController>(c, "transport_agent");                          // 98
    registerSubAgent<MidiAgent, MidiFunctionCallController>(c, "midi_agent");                                         // 99
    registerSubAgent<SoundAgent, SoundFunctionCallController, true>(c, "sound_agent");                                // 100
    registerSubAgent<NavigationAgent, NavigationFunctionCallController>(c, "navigation_agent");                       // 101
    registerSubAgent<RoutingAgent, RoutingFunctionCallController>(c, "routing_agent");                                // 102
    registerSubAgent<ImportExportAgent, ImportExportFunctionCallController>(c, "import_export_agent");                // 103
    registerSubAgent<EditingAgent, EditingFunctionCallController>(c, "editing_agent");                                // 104
    // The sub-agents are factories, so this controller receives its own twelve agents. Keeping
    // their pointers in the list below ties their lifetime to it.
    c.registerSingleton<OrchestratorAgentFunctionCallController>([](ServiceContainer& c) {                              // 105
        auto executor = c.get<LegacyToolExecutor>();
        auto session = c.get<SessionAgent>();
        auto track = c.get<TrackAgent>();
        auto midi = c.get<MidiAgent>();
        auto navigation = c.get<NavigationAgent>();
        auto routing = c.get<RoutingAgent>();
        auto sound = c.get<SoundAgent>();
        auto plugin = c.get<PluginAgent>();
        auto transport = c.get<TransportAgent>();
        auto view = c.get<ViewAgent>();
        auto editing = c.get<EditingAgent>();
        auto importExport = c.get<ImportExportAgent>();
        auto application = c.get<YoxApplicationAgent>();
        auto sessionPass = std::static_pointer_cast<SessionPassImpl>(c.get<SessionPass>());
        auto messages = c.get<MessageRepository>();
        auto audioDevices = c.get<AudioDeviceRepository>();
        auto orchestratorRepository = c.get<OrchestratorAgentRepository>();
        auto debugServer = std::static_pointer_cast<YoxDebugServerRepositoryImpl>(c.get<YoxDebugServerRepository>());
        auto tracer = c.get<AgentTracer>();
        auto notifier = c.get<ClearConversationHistoryNotifier>();

        // The slot order is session, track, midi, navigation, routing, sound, plugin, transport,
        // view, editing, import/export, application.
        SubAgentSlots subAgents{*session, *track,     *midi, *navigation, *routing,      *sound,
                            *plugin,  *transport, *view, *editing,    *importExport, *application};
        OrchestratorAgentFunctionCallController::Services services{
            *executor, subAgents, *sessionPass, *messages, *audioDevices, *orchestratorRepository, *tracer, *notifier,
            [] {
                // Reads the current token store on every call, so the controller sees a token that
                // changes after it was built.
                const auto token = realtime::AuthTokenStore::current();
                return token ? std::optional<std::string>(token->value) : std::nullopt;
            },
            [debugServer](std::vector<std::string> texts) { return debugServer->onAgentResponseDone(std::move(texts)); }};
        auto controller = std::make_unique<OrchestratorAgentFunctionCallController>(std::move(services));
        // The controller is initialized before it is returned and wrapped.
        controller->init();
        // The controller owns its sub-agents: they go after it.
        return owned(std::move(controller),
                     {executor, session, track, midi, navigation, routing, sound, plugin, transport, view, editing,
                      importExport, application, sessionPass, messages, audioDevices, orchestratorRepository,
                      debugServer, tracer, notifier});
    });
    c.registerSingleton<OrchestratorAgent>([](ServiceContainer& c) -> std::shared_ptr<OrchestratorAgent> {            // 106
        auto integration = std::static_pointer_cast<AgentIntegrationImpl>(c.get<AgentIntegration>());
        auto facade = c.get<DAWFacade>();
        // The webrtc factory gives the orchestrator its own voice connector, which is moved into
        // the agent.
        auto connector = release(c.get<AgentConnector>("webrtc"));
        auto controller = c.get<OrchestratorAgentFunctionCallController>();
        auto costs = c.get<CostsRepository>();
        auto sessionPass = std::static_pointer_cast<SessionPassImpl>(c.get<SessionPass>());
        auto memory = c.get<OptimizedSessionMemoryProvider>();
        auto tracer = c.get<AgentTracer>();
        return owned<OrchestratorAgent>(
            std::make_unique<OrchestratorAgentImpl>(*integration, facade, std::move(connector), *controller, *costs,
                                                    *sessionPass, *memory, *tracer, &SessionUsageImpl::instance()),
            {integration, controller, costs, sessionPass, memory, tracer});
    });
    c.registerLazySingleton<realtime::OpenAiService>([](ServiceContainer& c) -> std::shared_ptr<realtime::OpenAiService> { // 107
        auto api = c.get<YoxApi>();
        auto integration = c.get<AgentIntegration>();
        // Getting the orchestrator here builds the whole agent chain, from registration 105 down
        // through the sub-agents, if it is not built yet.
        auto orchestrator = c.get<OrchestratorAgent>();
        return owned<realtime::OpenAiService>(std::make_unique<realtime::OpenAIServiceImpl>(*api, *integration, *orchestrator),
                                              {api, integration, orchestrator});
    });
    registerYoxAgentCubit(c);                                                                                          // 108
}

} // namespace tandrel::di
