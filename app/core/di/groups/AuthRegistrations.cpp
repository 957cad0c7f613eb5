// The sign-in and sign-up holders.
#include "core/di/ContainerGroups.h"

#include "core/account/AuthRepository.h"
#include "presentation/auth/AuthLoginCubit.h"
#include "presentation/auth/AuthSingUpCubit.h"

namespace tandrel::di {

void registerAuthSingUpCubit(ServiceContainer& c)
{
    registerHolderFactory<AuthSingUpCubit, BlocBase>(c, "AuthSingUpCubit", [](ServiceContainer& c) {
        return owned(std::make_unique<AuthSingUpCubit>(c.get<AuthRepository>()));
    });
}

void registerAuthLoginCubit(ServiceContainer& c)
{
    registerHolderFactory<AuthLoginCubit, BlocBase>(c, "AuthLoginCubit", [](ServiceContainer& c) {
        return owned(std::make_unique<AuthLoginCubit>(c.get<AuthRepository>()));
    });
}

} // namespace tandrel::di
