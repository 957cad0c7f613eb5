// The debug menu's holders.
#include "core/di/ContainerGroups.h"

#include "agents/orchestrator/OrchestratorAgentRepository.h"
#include "core/debug/AgentTester.h"
#include "core/debug/YoxDebugServer.h"
#include "presentation/debug/DebugMenuAgentTesterCubit.h"
#include "presentation/debug/DebugMenuServerSettingsCubit.h"

namespace tandrel::di {

void registerDebugMenuServerSettingsCubit(ServiceContainer& c)
{
    // YoxDebugServerRepository is looked up each time this producer runs. Wrapping with owned lets
    // a caller take sole ownership through release while nothing else shares the cubit.
    registerHolderFactory<DebugMenuServerSettingsCubit, BlocBase>(c, "DebugMenuServerSettingsCubit", [](ServiceContainer& c) {
        return owned(std::make_unique<DebugMenuServerSettingsCubit>(c.get<YoxDebugServerRepository>()));
    });
}

void registerDebugMenuAgentTesterCubit(ServiceContainer& c)
{
    registerHolderFactory<DebugMenuAgentTesterCubit, BlocBase>(c, "DebugMenuAgentTesterCubit", [](ServiceContainer& c) {
        // Both lookups run before the cubit is built, so a lookup that throws fails the producer
        // without constructing a half-wired cubit.
        auto tester = c.get<AgentTesterRepository>();
        auto orchestrator = c.get<agents::OrchestratorAgentRepository>();
        return owned(std::make_unique<DebugMenuAgentTesterCubit>(tester, orchestrator));
    });
}

} // namespace tandrel::di
