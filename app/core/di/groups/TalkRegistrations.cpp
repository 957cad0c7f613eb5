// The application-wide agent holder of the talk screen.
#include "core/di/ContainerGroups.h"

#include "agents/orchestrator/OrchestratorAgentRepository.h"
#include "core/account/AuthRepository.h"
#include "core/audio/AudioDeviceRepository.h"
#include "core/repositories/AppPermissionRepository.h"
#include "daw/connection/DAWConnectionController.h"
#include "presentation/talk/YoxAgentCubit.h"
#include "realtime/service/OpenAiService.h"

namespace tandrel::di {

void registerYoxAgentCubit(ServiceContainer& c)
{
    // Looks up six collaborators, in the order written, before the cubit is built. A lookup that
    // throws leaves no cubit behind, and every key must be registered by the time a YoxAgentCubit
    // is made.
    registerHolderFactory<YoxAgentCubit, BlocBase>(c, "YoxAgentCubit", [](ServiceContainer& c) {
        auto openAi = c.get<realtime::OpenAiService>();
        auto orchestrator = c.get<agents::OrchestratorAgentRepository>();
        auto daw = c.get<DAWConnectionController>();
        auto devices = c.get<AudioDeviceRepository>();
        auto permissions = c.get<AppPermissionRepository>();
        auto auth = c.get<AuthRepository>();
        // Wrapping with owned lets release hand this fresh cubit to a single owner.
        return owned(std::make_unique<YoxAgentCubit>(openAi, orchestrator, daw, devices, permissions, auth));
    });
}

} // namespace tandrel::di
