// The platform repositories and the preferences store.
#include "core/di/ContainerGroups.h"
#include "core/di/ContainerModules.h"

#include "agents/orchestrator/OrchestratorAgentRepositoryImpl.h"
#include "core/audio/AudioDeviceRepository.h"
#include "core/preferences/PreferencesStore.h"
#include "core/repositories/AppPermissionRepositoryImpl.h"
#include "core/repositories/ApplicationSettingsRepositoryImpl.h"
#include "core/repositories/DawInfoRepositoryImpl.h"
#include "protools/facade/DAWFacadeFactory.h"
#include "realtime/AudioLevelDataSource.h"
#include "realtime/AudioLevelRepositoryImpl.h"
#include "realtime/webrtc/GstAudioDevices.h"

namespace tandrel::di {

using namespace tandrel::agents;
using namespace tandrel::realtime;

std::shared_ptr<PreferencesStore> PreferencesModule::preferencesStore() const
{
    return std::make_shared<PreferencesStore>();
}

void registerPreferencesStore(ServiceContainer& c)
{
    // Made at registration. It must come before the audio-device and application-settings
    // registrations, because their producers run at once and look PreferencesStore up.
    c.registerSingleton<PreferencesStore>([](ServiceContainer&) { return PreferencesModule().preferencesStore(); });
}

void registerAudioLevelRepository(ServiceContainer& c)
{
    c.registerSingleton<AudioLevelRepository>([](ServiceContainer& c) -> std::shared_ptr<AudioLevelRepository> {
        // The singleton is made here, so AudioLevelDataSource must be registered before this call.
        // A failing lookup leaves AudioLevelRepository unregistered and passes the error to the
        // caller.
        return std::make_shared<AudioLevelRepositoryImpl>(c.get<AudioLevelDataSource>());
    });
}

void registerDawInfoRepository(ServiceContainer& c)
{
    // The audio-engine name starts empty; the DAW connection fills it.
    c.registerSingleton<DawInfoRepository>(
        [](ServiceContainer&) -> std::shared_ptr<DawInfoRepository> { return std::make_shared<DawInfoRepositoryImpl>(); });
}

void registerAppPermissionRepository(ServiceContainer& c)
{
    c.registerSingleton<AppPermissionRepository>([](ServiceContainer&) -> std::shared_ptr<AppPermissionRepository> {
        return std::make_shared<AppPermissionRepositoryImpl>();
    });
}

void registerOrchestratorAgentRepository(ServiceContainer& c)
{
    c.registerSingleton<OrchestratorAgentRepository>([](ServiceContainer&) -> std::shared_ptr<OrchestratorAgentRepository> {
        return std::make_shared<OrchestratorAgentRepositoryImpl>();
    });
}

void registerAudioDeviceRepository(ServiceContainer& c, const ContainerSettings& settings)
{
    // settings.audioDevices is copied into the producer. A null enumerator is replaced by a
    // GstAudioDeviceEnumerator, made when the producer runs, which for a singleton is at
    // registration.
    std::shared_ptr<AudioDeviceEnumerator> devices = settings.audioDevices;
    c.registerSingleton<AudioDeviceRepository>([devices](ServiceContainer& c) -> std::shared_ptr<AudioDeviceRepository> {
        std::shared_ptr<AudioDeviceEnumerator> enumerator = devices;
        if (!enumerator)
            enumerator = std::make_shared<GstAudioDeviceEnumerator>();
        // The store lookup happens after the enumerator is chosen, so the lookup is reported even
        // when the enumerator came from the settings.
        return std::make_shared<AudioDeviceRepositoryImpl>(std::move(enumerator), c.get<PreferencesStore>());
    });
}

void registerApplicationSettingsRepository(ServiceContainer& c)
{
    c.registerSingleton<ApplicationSettingsRepository>(
        [](ServiceContainer& c) -> std::shared_ptr<ApplicationSettingsRepository> {
            // The repository receives the registered store, so PreferencesStore must be made
            // before this singleton.
            return std::make_shared<ApplicationSettingsRepositoryImpl>(c.get<PreferencesStore>());
        });
}

std::shared_ptr<DawAppSettingsProvider> dawAppSettingsProvider(ServiceContainer& c)
{
    // Returns the registered settings object when it also derives DawAppSettingsProvider, and null
    // otherwise. No new object is made or registered.
    return std::dynamic_pointer_cast<DawAppSettingsProvider>(c.get<ApplicationSettingsRepository>());
}

} // namespace tandrel::di
