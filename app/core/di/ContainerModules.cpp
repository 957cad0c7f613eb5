#include "core/di/ContainerModules.h"

#include "core/crash/CrashReporter.h"

#include "agents/sessionpass/SessionPassImpl.h"
#include "api/ApiConfig.h"
#include "api/client/YoxApiService.h"
#include "api/http/HttpClient.h"
#include "api/interceptor/AuthInterceptor.h"
#include "core/account/DesktopGoogleSignIn.h"
#include "core/account/KeychainRefreshTokenStore.h"
#include "core/analytics/FirebaseAnalyticsProvider.h"
#include "core/assets/AssetBundleImpl.h"
#include "core/async/Detached.h"
#include "core/async/WorkerResult.h"
#include "core/config/AppConfigReading.h"
#include "core/config/ConfigManager.h"
#include "core/config/PlainPrint.h"
#include "core/crash/CrashReporter.h"
#include "core/debug/YoxDebugServer.h"
#include "core/log/LogService.h"
#include "core/repositories/DawInfoRepository.h"
#include "daw/connection/DAWConnectionControllerImpl.h"
#include "daw/presets/PresetInstaller.h"
#include "daw/commands/DAWFacade.h"
#include "protools/facade/DAWFacadeFactory.h"
#include "protools/ptsl/PTSLImpl.h"

#include <QCoreApplication>
#include <QPointer>

#include <dlfcn.h>

namespace tandrel::di {

QCoro::Task<std::shared_ptr<AppConfig>> ConfigManagerModule::appConfig(std::string appVersion) const
{
    if (appVersion.empty())
        appVersion = QCoreApplication::applicationVersion().toStdString();
    auto loading = ConfigManager::init(appVersion);
    co_await std::move(loading);
    AppConfig config = co_await ConfigManager::getAppConfig();
    try {
        auto starting = LogService::init(config);
        co_await std::move(starting);
    } catch (const std::exception& error) {
        plainPrint("Failed to initialize LogService: " + errorText(error));
    }
    LogService::i("🚀 App started");
    logAppConfigProblems();
    // The crash reporter started before the configuration was known.
    setCrashReportEnvironment(config.environment);
    co_return std::make_shared<AppConfig>(std::move(config));
}

QCoro::Task<std::shared_ptr<api::YoxApiService>>
ApiModule::yoxApiService(AppConfig config, std::shared_ptr<AuthInterceptor> interceptor) const
{
    std::vector<std::shared_ptr<HttpInterceptor>> interceptors{std::move(interceptor)};
    auto creating = api::YoxApiService::create(std::move(config), std::move(interceptors));
    auto service = co_await std::move(creating);
    co_return service;
}

QCoro::Task<std::shared_ptr<HttpClient>> HttpClientModule::yoxApiHttpClient(std::shared_ptr<AuthInterceptor> interceptor) const
{
    // Read from the manager itself, as the backend client does.
    const AppConfig config = co_await ConfigManager::getAppConfig();
    std::vector<std::shared_ptr<HttpInterceptor>> interceptors{std::move(interceptor)};
    co_return std::make_shared<HttpClient>(ApiConfig::yoxApiClientOptions(config.environment), std::move(interceptors));
}

QCoro::Task<std::shared_ptr<FirebaseApp>> FirebaseModule::firebase(AppConfig config, ContainerSettings settings) const
{
    // Case matters: "Production" is not production.
    const bool production = config.environment == "production";
    const std::optional<FirebaseOptions>& given = production ? settings.productionFirebase : settings.otherFirebase;
    auto app = std::make_shared<FirebaseApp>();
    app->options = given ? *given : FirebaseOptions::fromEnvironment(production);

    std::shared_ptr<RefreshTokenStore> store = settings.refreshTokens;
    if (!store)
        store = std::make_shared<KeychainRefreshTokenStore>();
    app->account = std::make_shared<AccountService>(app->options.accountSettings(), std::move(store));
    auto account = app->account;
    co_await account->start();

    app->googleSignIn = settings.googleSignIn;
    if (!app->googleSignIn)
        app->googleSignIn = std::make_shared<DesktopGoogleSignIn>(app->options.accountSettings());
    FirebaseApp::setDefaultApp(app);
    co_return app;
}

namespace {
// The bridge library brings gRPC and its kin: a tenth of a second of loading, which the first
// connection attempt would spend on the GUI thread. Opened here first, with the bridge's own
// flags, on a worker thread; the bridge then finds it loaded.
void preloadBridgeLibrary()
{
    const std::string path = ptsl::PTSLImpl::defaultLibraryPath();
    runInBackground([path] { ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); });
}
} // namespace

QCoro::Task<std::shared_ptr<DAWFacade>> DawModule::dawFacade(std::shared_ptr<DawAppSettingsProvider> settings,
                                                             ContainerSettings containerSettings) const
{
    preloadBridgeLibrary();
    std::shared_ptr<const AssetBundle> assets = containerSettings.assets;
    if (!assets)
        assets = std::make_shared<AssetBundleImpl>();
    PresetInstaller installer(assets);
    // Start-up goes on whatever the installer answers; it logs its own failures.
    co_await installer.copyTandrelPresetsToDAW();
    co_return DAWFacadeFactory::createFacade(std::move(settings));
}

namespace {
// Holds the controller until the attempt ends: a container reset meanwhile must not pull it
// from under its own running connection.
QCoro::Task<void> reportConnection(std::shared_ptr<DAWConnectionControllerImpl> controller,
                                   std::shared_ptr<DAWFacade> facade, std::shared_ptr<DawInfoRepository> dawInfo)
{
    const bool connected = co_await controller->connectToDaw();
    if (!connected) {
        LogService::e("Failed to connect to DAW");
        co_return;
    }
    const ProgressCallback ignoreProgress = [](double) {};
    auto asking = facade->getAudioEngine(ignoreProgress);
    const auto engine = co_await std::move(asking);
    if (engine.isSuccess() && engine.result()) {
        const std::string name = *engine.result();
        dawInfo->setAudioEngineName(name);
        LogService::i("Retrieved audio engine: " + name);
    } else {
        LogService::e("Failed to retrieve audio engine");
    }
}
} // namespace

std::shared_ptr<DAWConnectionController> DawModule::dawConnection(std::shared_ptr<DAWFacade> facade,
                                                                  std::shared_ptr<DawInfoRepository> dawInfo,
                                                                  const ContainerSettings& settings) const
{
    const DAWConnectionTimings timings = settings.dawTimings ? *settings.dawTimings : DAWConnectionTimings{};
    std::shared_ptr<DAWConnectionControllerImpl> controller = createDawController(facade, timings);
    // Connecting first: it opens the bridge before its first suspension, so the monitoring's
    // first check meets an initialised bridge instead of failing on one not made yet.
    runDetached(reportConnection(controller, facade, std::move(dawInfo)));
    controller->startMonitoring();
    return controller;
}

std::shared_ptr<YoxDebugServer> DebugServerModule::debugServer() const { return std::make_shared<YoxDebugServer>(); }

std::shared_ptr<agents::SessionPassImpl> SessionPassModule::sessionPass() const
{
    // Process-wide: the container hands it out but never owns it.
    return std::shared_ptr<agents::SessionPassImpl>(&agents::SessionPassImpl::instance(), [](agents::SessionPassImpl*) {});
}

std::shared_ptr<std::vector<std::shared_ptr<AnalyticsProvider>>>
AnalyticsModule::analyticsProviders(std::shared_ptr<FirebaseAnalyticsProvider> provider) const
{
    return std::make_shared<std::vector<std::shared_ptr<AnalyticsProvider>>>(
        std::vector<std::shared_ptr<AnalyticsProvider>>{std::move(provider)});
}

} // namespace tandrel::di
