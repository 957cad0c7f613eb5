// The text chat's holder.
#include "core/di/ContainerGroups.h"

#include "agents/orchestrator/OrchestratorAgentRepository.h"
#include "core/messages/MessageRepository.h"
#include "core/repositories/UserProfileRepository.h"
#include "presentation/text/TextCubit.h"

namespace tandrel::di {

void registerTextCubit(ServiceContainer& c)
{
    // Each TextCubit receives the objects the container gives at the moment it is made.
    // MessageRepository, UserProfileRepository and the orchestrator must all be registered by
    // then, or a lookup fails before any cubit exists.
    registerHolderFactory<TextCubit, BlocBase>(c, "TextCubit", [](ServiceContainer& c) {
        auto messages = c.get<MessageRepository>();
        auto profiles = c.get<UserProfileRepository>();
        auto orchestrator = c.get<agents::OrchestratorAgentRepository>();
        return owned(std::make_unique<TextCubit>(messages, profiles, orchestrator));
    });
}

} // namespace tandrel::di
