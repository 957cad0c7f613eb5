// The desktop shell's holder.
#include "core/di/ContainerGroups.h"

#include "core/account/AuthRepository.h"
#include "core/repositories/UserProfileRepository.h"
#include "presentation/desktop/DesktopCubit.h"

namespace tandrel::di {

void registerDesktopCubit(ServiceContainer& c)
{
    // AuthRepository and UserProfileRepository are looked up in this order each time the producer
    // runs, and are listed in that order among the lookups reported when the object is made.
    registerHolderFactory<DesktopCubit, BlocBase>(c, "DesktopCubit", [](ServiceContainer& c) {
        auto auth = c.get<AuthRepository>();
        auto profiles = c.get<UserProfileRepository>();
        return owned(std::make_unique<DesktopCubit>(auth, profiles));
    });
}

} // namespace tandrel::di
