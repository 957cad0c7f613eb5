#pragma once

#include "core/config/AppConfig.h"
#include "core/di/ContainerSettings.h"
#include "core/di/FirebaseApp.h"
#include "core/telemetry/TraceModule.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace tandrel {
class AnalyticsProvider;
class AuthInterceptor;
class DAWConnectionController;
class DAWFacade;
class DawAppSettingsProvider;
class DawInfoRepository;
class FirebaseAnalyticsProvider;
class HttpClient;
class PreferencesStore;
class WindowManagerController;
class WindowManagerRepository;
class YoxDebugServer;
namespace api {
class YoxApiService;
}
namespace agents {
class SessionPassImpl;
}
} // namespace tandrel

// The module methods the container's registrations call: start-up work and services assembled
// from configuration values. Module classes hold no state.
namespace tandrel::di {

class ConfigManagerModule {
public:
    // Loads the configuration for this version, then starts the log service.
    QCoro::Task<std::shared_ptr<AppConfig>> appConfig(std::string appVersion) const;
};

class ApiModule {
public:
    QCoro::Task<std::shared_ptr<api::YoxApiService>> yoxApiService(AppConfig config,
                                                                   std::shared_ptr<AuthInterceptor> interceptor) const;
};

class HttpClientModule {
public:
    QCoro::Task<std::shared_ptr<HttpClient>> yoxApiHttpClient(std::shared_ptr<AuthInterceptor> interceptor) const;
};

class FirebaseModule {
public:
    // The option set by environment ("production" exactly), the account client started with
    // it, Google's sign-in with its client id; the result becomes the default app.
    QCoro::Task<std::shared_ptr<FirebaseApp>> firebase(AppConfig config, ContainerSettings settings) const;
};

class DawModule {
public:
    // Installs the presets first; their outcome does not matter to start-up.
    QCoro::Task<std::shared_ptr<DAWFacade>> dawFacade(std::shared_ptr<DawAppSettingsProvider> settings,
                                                      ContainerSettings containerSettings) const;
    // Starts a connection attempt, then monitoring (which so finds the bridge open), and returns
    // at once.
    std::shared_ptr<DAWConnectionController> dawConnection(std::shared_ptr<DAWFacade> facade,
                                                           std::shared_ptr<DawInfoRepository> dawInfo,
                                                           const ContainerSettings& settings) const;
};

class WindowManagerModule {
public:
    // The window-manager's process-wide controller.
    std::shared_ptr<WindowManagerController> windowManager() const;
    // A new repository over that controller.
    std::shared_ptr<WindowManagerRepository> windowManagerRepository(std::shared_ptr<WindowManagerController> controller) const;
};

class PreferencesModule {
public:
    // A new client of the key-value preferences store with its default options.
    std::shared_ptr<PreferencesStore> preferencesStore() const;
};

class DebugServerModule {
public:
    std::shared_ptr<YoxDebugServer> debugServer() const;
};

class SessionPassModule {
public:
    // The process-wide session pass (not owned).
    std::shared_ptr<agents::SessionPassImpl> sessionPass() const;
};

class AnalyticsModule {
public:
    std::shared_ptr<std::vector<std::shared_ptr<AnalyticsProvider>>>
    analyticsProviders(std::shared_ptr<FirebaseAnalyticsProvider> provider) const;
};

} // namespace tandrel::di
