/*
 * Renders an effect as readable text for logs. The mini alternative shows its display mode; the
 * desktop alternative shows its route's path and name and the drawer flag.
 */
#include "presentation/window/DesktopWindowManagerEffect.h"

namespace tandrel {

namespace {

std::string routeText(const NamedRoute& route)
{
    return "NamedRoute(path: " + std::string(route.path) + ", name: " + std::string(route.name) + ")";
}

} // namespace

std::string toString(const DesktopWindowManagerEffect& effect)
{
    if (const auto* mini = std::get_if<GoToMiniScreen>(&effect))
        return "DesktopWindowManagerEffect.goToMiniScreen(miniDisplayMode: " + toString(mini->miniDisplayMode) + ")";
    // With the mini alternative ruled out above, this get holds the only other alternative of the
    // variant.
    const auto& desktop = std::get<GoToDesktopScreen>(effect);
    return "DesktopWindowManagerEffect.goToDesktopScreen(route: " + routeText(desktop.route) +
           ", openDrawerMenu: " + (desktop.openDrawerMenu ? "true" : "false") + ")";
}

} // namespace tandrel
