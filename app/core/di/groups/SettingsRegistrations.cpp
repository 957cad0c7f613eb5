// The audio settings holder.
#include "core/di/ContainerGroups.h"

#include "core/audio/AudioDeviceRepository.h"
#include "core/repositories/ApplicationSettingsRepository.h"
#include "core/repositories/DawInfoRepository.h"
#include "presentation/settings/SettingsAudioScreenCubit.h"

namespace tandrel::di {

void registerSettingsAudioScreenCubit(ServiceContainer& c)
{
    // All three repositories come from singletons registered by the platform group. Each must be
    // registered before a SettingsAudioScreenCubit is made, and all are fetched before the cubit
    // is constructed.
    registerHolderFactory<SettingsAudioScreenCubit, BlocBase>(c, "SettingsAudioScreenCubit", [](ServiceContainer& c) {
        auto devices = c.get<AudioDeviceRepository>();
        auto settings = c.get<ApplicationSettingsRepository>();
        auto dawInfo = c.get<DawInfoRepository>();
        return owned(std::make_unique<SettingsAudioScreenCubit>(devices, settings, dawInfo));
    });
}

} // namespace tandrel::di
