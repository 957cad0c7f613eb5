// Window modes: the click guard, the window repository over the main window, and the holder.
#include "core/di/ContainerGroups.h"
#include "core/di/ContainerModules.h"

#include "agents/runtime/AgentIntegration.h"
#include "core/account/AuthRepository.h"
#include "presentation/navigation/Navigation.h"
#include "presentation/window/DesktopWindowManagerCubit.h"
#include "presentation/window/DesktopWindowManagerRepository.h"
#include "presentation/window/PreventFromResizeClickController.h"

#include <QQuickWindow>

namespace tandrel::di {

void registerPreventFromResizeClickController(ServiceContainer& c)
{
    c.registerSingleton<PreventFromResizeClickController>(
        [](ServiceContainer&) { return std::make_shared<PreventFromResizeClickController>(); });
}

void registerWindowManagerRepository(ServiceContainer& c)
{
    c.registerLazySingleton<WindowManagerRepository>([](ServiceContainer& c) -> std::shared_ptr<WindowManagerRepository> {
        auto window = c.get<QQuickWindow>();
        return owned<WindowManagerRepository>(std::make_unique<DesktopWindowManagerRepository>(window.get()), {window});
    });
}

void registerDesktopWindowManagerCubit(ServiceContainer& c)
{
    registerHolderFactory<DesktopWindowManagerCubit, BlocBase>(c, "DesktopWindowManagerCubit", [](ServiceContainer& c) {
        auto windows = c.get<WindowManagerRepository>();
        auto clicks = c.get<PreventFromResizeClickController>();
        auto integration = c.get<agents::AgentIntegration>();
        auto auth = c.get<AuthRepository>();
        auto routes = c.get<DesktopRouteObserver>();
        return owned(std::make_unique<DesktopWindowManagerCubit>(windows, clicks, integration, auth, routes));
    });
}

} // namespace tandrel::di
