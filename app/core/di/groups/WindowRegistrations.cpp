// Window modes: the click guard, the window-manager controller and its repository, and the holder.
#include "core/di/ContainerGroups.h"
#include "core/di/ContainerModules.h"

#include "agents/runtime/AgentIntegration.h"
#include "core/account/AuthRepository.h"
#include "presentation/navigation/Navigation.h"
#include "presentation/window/DesktopWindowManagerCubit.h"
#include "presentation/window/DesktopWindowManagerRepository.h"
#include "presentation/window/PreventFromResizeClickController.h"
#include "presentation/window/WindowManagerController.h"

namespace tandrel::di {

// The click guard takes no dependencies, so its factory only constructs it.
void registerPreventFromResizeClickController(ServiceContainer& c)
{
    c.registerSingleton<PreventFromResizeClickController>(
        [](ServiceContainer&) { return std::make_shared<PreventFromResizeClickController>(); });
}

// Hands out whatever WindowManagerController::shared() returns instead of building a new
// controller.
std::shared_ptr<WindowManagerController> WindowManagerModule::windowManager() const
{
    return WindowManagerController::shared();
}

std::shared_ptr<WindowManagerRepository>
WindowManagerModule::windowManagerRepository(std::shared_ptr<WindowManagerController> controller) const
{
    // The repository is the desktop implementation, exposed only through the
    // WindowManagerRepository type.
    return std::make_shared<DesktopWindowManagerRepository>(std::move(controller));
}

void registerWindowManagerController(ServiceContainer& c)
{
    // The factory defers to WindowManagerModule, so the container's instance is the one shared()
    // returns.
    c.registerLazySingleton<WindowManagerController>([](ServiceContainer&) { return WindowManagerModule().windowManager(); });
}

void registerWindowManagerRepository(ServiceContainer& c)
{
    c.registerLazySingleton<WindowManagerRepository>([](ServiceContainer& c) {
        // The controller is resolved from the container, so registerWindowManagerController must
        // have run before this repository is first requested.
        return WindowManagerModule().windowManagerRepository(c.get<WindowManagerController>());
    });
}

void registerDesktopWindowManagerCubit(ServiceContainer& c)
{
    // Registered as a holder factory under the name "DesktopWindowManagerCubit". When the factory
    // runs, it resolves five services, which must all be registered, including the agent
    // integration, auth repository and route observer from other groups.
    registerHolderFactory<DesktopWindowManagerCubit, BlocBase>(c, "DesktopWindowManagerCubit", [](ServiceContainer& c) {
        auto windows = c.get<WindowManagerRepository>();
        auto clicks = c.get<PreventFromResizeClickController>();
        auto integration = c.get<agents::AgentIntegration>();
        auto auth = c.get<AuthRepository>();
        auto routes = c.get<DesktopRouteObserver>();
        // owned wraps the unique_ptr, handing the new cubit to the holder.
        return owned(std::make_unique<DesktopWindowManagerCubit>(windows, clicks, integration, auth, routes));
    });
}

} // namespace tandrel::di
