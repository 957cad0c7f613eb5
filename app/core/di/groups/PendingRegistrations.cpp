// Stand-ins for the groups whose classes are not in this tree yet, so the container builds in
// the same order and under the same keys. CMake compiles a group from here only while its real
// header is missing; each stand-in goes when its group arrives.
#include "core/di/ContainerGroups.h"
#include "core/di/ContainerModules.h"

#include "core/repositories/WindowManagerRepository.h"
#include "presentation/bloc_hooks/Bloc.h"

#if TANDREL_PENDING_PLATFORM
#include "agents/orchestrator/OrchestratorAgentRepository.h"
#include "core/audio/AudioDeviceRepository.h"
#include "core/paths/AppPaths.h"
#include "core/repositories/AppPermissionRepository.h"
#include "core/repositories/ApplicationSettingsRepository.h"
#include "core/repositories/AudioLevelRepository.h"
#include "core/repositories/DawInfoRepository.h"
#include "protools/facade/DAWFacadeFactory.h"
#include "realtime/AudioLevelDataSource.h"
#include "realtime/webrtc/GstAudioDevices.h"
#endif

namespace tandrel {

#if TANDREL_PENDING_PLATFORM
// Empty class that only gives the preferences key its type; the store holds no data.
class PreferencesStore {};
#endif
#if TANDREL_PENDING_WINDOW
// Empty types that give the window keys their types; DesktopWindowManagerCubit derives BlocBase
// because holders are registered with BlocBase as their base.
class PreventFromResizeClickController {};
class WindowManagerController {};
class DesktopWindowManagerCubit : public BlocBase {};
#endif
#if TANDREL_PENDING_AUTH
// Each holder class under these guards is empty and derives BlocBase, for the same reason as the
// window cubit above.
class AuthSingUpCubit : public BlocBase {};
class AuthLoginCubit : public BlocBase {};
#endif
#if TANDREL_PENDING_SETTINGS
class SettingsAudioScreenCubit : public BlocBase {};
#endif
#if TANDREL_PENDING_DEBUG
class DebugMenuServerSettingsCubit : public BlocBase {};
class DebugMenuAgentTesterCubit : public BlocBase {};
#endif
#if TANDREL_PENDING_DESKTOP
class DesktopCubit : public BlocBase {};
#endif
#if TANDREL_PENDING_TEXT
class TextCubit : public BlocBase {};
#endif
#if TANDREL_PENDING_TALK
class YoxAgentCubit : public BlocBase {};
#endif

} // namespace tandrel

namespace tandrel::di {

namespace {
// Builds the message that every pending producer throws; for example, "TextCubit" gives "TextCubit
// is not part of this build yet". It is marked maybe_unused because, with every guard off, nothing
// calls it.
[[maybe_unused]] std::string pendingText(const std::string& name) { return name + " is not part of this build yet"; }

// The key is registered normally, but the producer always throws StateError, so the failure comes
// only when a holder is made. The lambda keeps name as a raw pointer, so name must outlive the
// container; every call below passes a string literal.
template <class Holder>
[[maybe_unused]] void registerPendingHolder(ServiceContainer& c, const char* name)
{
    registerHolderFactory<Holder, BlocBase>(c, name, [name](ServiceContainer&) -> std::shared_ptr<Holder> {
        throw StateError(pendingText(name));
    });
}
} // namespace

#if TANDREL_PENDING_PLATFORM
namespace {
// The sender stream maps to the data source's output level and the receiver stream to its input
// level. The source is held for as long as the repository lives.
class PendingAudioLevels : public AudioLevelRepository {
public:
    explicit PendingAudioLevels(std::shared_ptr<realtime::AudioLevelDataSource> source) : m_source(std::move(source)) {}
    BroadcastStream<double>& getSenderAudioLevelStream() override { return m_source->outputLevelStream(); }
    BroadcastStream<double>& getReceiverAudioLevelStream() override { return m_source->inputLevelStream(); }

private:
    std::shared_ptr<realtime::AudioLevelDataSource> m_source;
};

// Keeps the audio-engine name in memory only; it starts empty until setAudioEngineName runs.
class PendingDawInfo : public DawInfoRepository {
public:
    std::string audioEngineName() const override { return m_name; }
    void setAudioEngineName(std::string name) override { m_name = std::move(name); }

private:
    std::string m_name;
};

class PendingPermissions : public AppPermissionRepository {
public:
    // Requests nothing and completes at once with an empty result map.
    QCoro::Task<std::map<Permission, PermissionRequestResult>> requestAndWaitForPermissions() override { co_return {}; }
};

// Also derives DawAppSettingsProvider, so the cast in dawAppSettingsProvider finds it on the same
// object.
class PendingApplicationSettings : public ApplicationSettingsRepository, public DawAppSettingsProvider {
public:
    QCoro::Task<std::string> getSessionLocationPath() override { co_return m_path; }
    QCoro::Task<void> setSessionLocationPath(std::string path) override
    {
        m_path = std::move(path);
        co_return;
    }

private:
    // Set when the object is built and changed only in memory. If AppPaths::home() returns
    // "/home/u", the path starts as "/home/u/Documents/Pro Tools/Sessions/".
    std::string m_path = AppPaths::home() + "/Documents/Pro Tools/Sessions/";
};
} // namespace

// Gives a new store on each call; the singleton registration below calls it once, at registration
// time.
std::shared_ptr<PreferencesStore> PreferencesModule::preferencesStore() const
{
    return std::make_shared<PreferencesStore>();
}

void registerPreferencesStore(ServiceContainer& c)
{
    // Made at registration. It must come before the audio-device and application-settings
    // registrations, whose producers run at once and look PreferencesStore up.
    c.registerSingleton<PreferencesStore>([](ServiceContainer&) { return PreferencesModule().preferencesStore(); });
}

void registerAudioLevelRepository(ServiceContainer& c)
{
    // The singleton is made here, so AudioLevelDataSource must already be registered. If that
    // lookup throws, AudioLevelRepository stays unregistered and the error reaches the caller.
    c.registerSingleton<AudioLevelRepository>([](ServiceContainer& c) -> std::shared_ptr<AudioLevelRepository> {
        return std::make_shared<PendingAudioLevels>(c.get<realtime::AudioLevelDataSource>());
    });
}

void registerDawInfoRepository(ServiceContainer& c)
{
    c.registerSingleton<DawInfoRepository>(
        [](ServiceContainer&) -> std::shared_ptr<DawInfoRepository> { return std::make_shared<PendingDawInfo>(); });
}

void registerAppPermissionRepository(ServiceContainer& c)
{
    c.registerSingleton<AppPermissionRepository>(
        [](ServiceContainer&) -> std::shared_ptr<AppPermissionRepository> { return std::make_shared<PendingPermissions>(); });
}

void registerOrchestratorAgentRepository(ServiceContainer& c)
{
    c.registerSingleton<agents::OrchestratorAgentRepository>(
        [](ServiceContainer&) { return std::make_shared<agents::OrchestratorAgentRepository>(); });
}

void registerAudioDeviceRepository(ServiceContainer& c, const ContainerSettings& settings)
{
    // The enumerator from the settings is captured by value; when it is null, the producer makes a
    // GstAudioDeviceEnumerator instead.
    std::shared_ptr<AudioDeviceEnumerator> devices = settings.audioDevices;
    c.registerSingleton<AudioDeviceRepository>([devices](ServiceContainer& c) -> std::shared_ptr<AudioDeviceRepository> {
        // The result is dropped, but the lookup still needs PreferencesStore registered first and
        // is listed among this producer's lookups when the object is made.
        c.get<PreferencesStore>();
        std::shared_ptr<AudioDeviceEnumerator> enumerator = devices;
        if (!enumerator)
            enumerator = std::make_shared<realtime::GstAudioDeviceEnumerator>();
        return std::make_shared<AudioDeviceRepositoryImpl>(std::move(enumerator));
    });
}

void registerApplicationSettingsRepository(ServiceContainer& c)
{
    c.registerSingleton<ApplicationSettingsRepository>([](ServiceContainer& c) -> std::shared_ptr<ApplicationSettingsRepository> {
        // Dropped for the same reason: the lookup alone fixes the registration order and the
        // reported lookups.
        c.get<PreferencesStore>();
        return std::make_shared<PendingApplicationSettings>();
    });
}

std::shared_ptr<DawAppSettingsProvider> dawAppSettingsProvider(ServiceContainer& c)
{
    // Null when the stored repository does not derive DawAppSettingsProvider.
    // PendingApplicationSettings does derive it, so here the result shares ownership of that same
    // object.
    return std::dynamic_pointer_cast<DawAppSettingsProvider>(c.get<ApplicationSettingsRepository>());
}
#endif

#if TANDREL_PENDING_WINDOW
void registerPreventFromResizeClickController(ServiceContainer& c)
{
    c.registerSingleton<PreventFromResizeClickController>(
        [](ServiceContainer&) { return std::make_shared<PreventFromResizeClickController>(); });
}

// Throws whenever it is called. The lazy registration below runs no producer, so registering still
// succeeds, and the error comes only when something asks for the controller.
std::shared_ptr<WindowManagerController> WindowManagerModule::windowManager() const
{
    throw StateError(pendingText("WindowManagerController"));
}

std::shared_ptr<WindowManagerRepository> WindowManagerModule::windowManagerRepository(std::shared_ptr<WindowManagerController>) const
{
    // Never reached through the registration below, because looking up the controller throws
    // first.
    throw StateError(pendingText("DesktopWindowManagerRepository"));
}

void registerWindowManagerController(ServiceContainer& c)
{
    // Registering a lazy singleton calls only add, so the throwing module method is not reached
    // here.
    c.registerLazySingleton<WindowManagerController>([](ServiceContainer&) { return WindowManagerModule().windowManager(); });
}

void registerWindowManagerRepository(ServiceContainer& c)
{
    c.registerLazySingleton<WindowManagerRepository>([](ServiceContainer& c) {
        // Making the repository first looks up WindowManagerController, whose producer throws.
        // That StateError is the one that surfaces.
        return WindowManagerModule().windowManagerRepository(c.get<WindowManagerController>());
    });
}

void registerDesktopWindowManagerCubit(ServiceContainer& c)
{
    // The holders under the remaining guards register the same way: the keys exist, and making any
    // of them throws.
    registerPendingHolder<DesktopWindowManagerCubit>(c, "DesktopWindowManagerCubit");
}
#endif

#if TANDREL_PENDING_AUTH
void registerAuthSingUpCubit(ServiceContainer& c) { registerPendingHolder<AuthSingUpCubit>(c, "AuthSingUpCubit"); }
void registerAuthLoginCubit(ServiceContainer& c) { registerPendingHolder<AuthLoginCubit>(c, "AuthLoginCubit"); }
#endif
#if TANDREL_PENDING_SETTINGS
void registerSettingsAudioScreenCubit(ServiceContainer& c)
{
    registerPendingHolder<SettingsAudioScreenCubit>(c, "SettingsAudioScreenCubit");
}
#endif
#if TANDREL_PENDING_DEBUG
void registerDebugMenuServerSettingsCubit(ServiceContainer& c)
{
    registerPendingHolder<DebugMenuServerSettingsCubit>(c, "DebugMenuServerSettingsCubit");
}
void registerDebugMenuAgentTesterCubit(ServiceContainer& c)
{
    registerPendingHolder<DebugMenuAgentTesterCubit>(c, "DebugMenuAgentTesterCubit");
}
#endif
#if TANDREL_PENDING_DESKTOP
void registerDesktopCubit(ServiceContainer& c) { registerPendingHolder<DesktopCubit>(c, "DesktopCubit"); }
#endif
#if TANDREL_PENDING_TEXT
void registerTextCubit(ServiceContainer& c) { registerPendingHolder<TextCubit>(c, "TextCubit"); }
#endif
#if TANDREL_PENDING_TALK
void registerYoxAgentCubit(ServiceContainer& c) { registerPendingHolder<YoxAgentCubit>(c, "YoxAgentCubit"); }
#endif

} // namespace tandrel::di
