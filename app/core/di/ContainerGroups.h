#pragma once

#include "core/di/ContainerSettings.h"
#include "core/di/ServiceContainer.h"

#include <memory>

namespace tandrel {
class DawAppSettingsProvider;
}

// The registrations whose classes other parts of the application provide, one group per part.
// initServiceContainer calls them at their places in its order.
namespace tandrel::di {

// Platform repositories and the preferences store.
void registerPreferencesStore(ServiceContainer& c);                        // #11
void registerAudioLevelRepository(ServiceContainer& c);                    // #21
void registerDawInfoRepository(ServiceContainer& c);                       // #22
void registerAppPermissionRepository(ServiceContainer& c);                 // #29
void registerOrchestratorAgentRepository(ServiceContainer& c);             // #30
void registerAudioDeviceRepository(ServiceContainer& c, const ContainerSettings& settings); // #37
void registerApplicationSettingsRepository(ServiceContainer& c);           // #42
// The application settings as the DAW layer reads them.
std::shared_ptr<DawAppSettingsProvider> dawAppSettingsProvider(ServiceContainer& c);

// Window modes.
void registerPreventFromResizeClickController(ServiceContainer& c);        // #15
void registerWindowManagerController(ServiceContainer& c);                 // #17
void registerWindowManagerRepository(ServiceContainer& c);                 // #40
void registerDesktopWindowManagerCubit(ServiceContainer& c);               // #76

// Screen state holders.
void registerAuthSingUpCubit(ServiceContainer& c);                         // #47
void registerAuthLoginCubit(ServiceContainer& c);                          // #48
void registerSettingsAudioScreenCubit(ServiceContainer& c);                // #52
void registerDebugMenuServerSettingsCubit(ServiceContainer& c);            // #62
void registerDesktopCubit(ServiceContainer& c);                            // #74
void registerDebugMenuAgentTesterCubit(ServiceContainer& c);               // #78
void registerTextCubit(ServiceContainer& c);                               // #80
void registerYoxAgentCubit(ServiceContainer& c);                           // #108

// A holder made by its factory, released to the screen that asked by class name.
template <class Holder, class Base>
void registerHolderFactory(ServiceContainer& c, const std::string& className,
                           ServiceContainer::Producer<Holder> producer)
{
    c.registerFactory<Holder>(std::move(producer));
    c.registerNamedCreator<Base>(className, [&c]() -> Base* { return release(c.get<Holder>()).release(); });
}

} // namespace tandrel::di
