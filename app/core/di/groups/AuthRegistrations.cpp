// The sign-in and sign-up holders.
#include "core/di/ContainerGroups.h"

#include "core/account/AuthRepository.h"
#include "core/di/FirebaseApp.h"
#include "presentation/auth/AuthLoginCubit.h"
#include "presentation/auth/AuthSingUpCubit.h"

namespace tandrel::di {

void registerAuthSingUpCubit(ServiceContainer& c)
{
    // The producer looks AuthRepository up only when it runs, so that key must be registered by
    // then, not when this registration is made.
    registerHolderFactory<AuthSingUpCubit, BlocBase>(c, "AuthSingUpCubit", [](ServiceContainer& c) {
        return owned(std::make_unique<AuthSingUpCubit>(c.get<AuthRepository>()));
    });
}

void registerAuthLoginCubit(ServiceContainer& c)
{
    registerHolderFactory<AuthLoginCubit, BlocBase>(c, "AuthLoginCubit", [](ServiceContainer& c) {
        auto cubit = std::make_unique<AuthLoginCubit>(c.get<AuthRepository>());
        // With no default app the local-service flag is never set and the cubit keeps its own
        // value.
        if (const auto app = FirebaseApp::defaultApp())
            cubit->setLocalAccountService(app->options.isLocalService());
        // Wrapping with owned lets release later hand this fresh cubit to a single owner.
        return owned(std::move(cubit));
    });
}

} // namespace tandrel::di
