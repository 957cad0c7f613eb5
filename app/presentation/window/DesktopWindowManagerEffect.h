#pragma once

#include "presentation/navigation/Routes.h"
#include "presentation/window/MiniDisplayMode.h"

#include <string>
#include <variant>

namespace tandrel {

// The window switched to mini mode: the screens move to the mini page of that mode.
struct GoToMiniScreen {
    MiniDisplayMode miniDisplayMode = MiniDisplayMode::regular;

    bool operator==(const GoToMiniScreen&) const = default;
};

// The window switched back to desktop mode: the screens move to `route` (talk, or the page a
// quick link of the mini screen named).
struct GoToDesktopScreen {
    NamedRoute route = TalkRoute;
    bool openDrawerMenu = false;

    bool operator==(const GoToDesktopScreen&) const = default;
};

// The one-shot effects of the window-mode holder.
using DesktopWindowManagerEffect = std::variant<GoToMiniScreen, GoToDesktopScreen>;

// "DesktopWindowManagerEffect.goToMiniScreen(miniDisplayMode: MiniDisplayMode.large)"
std::string toString(const DesktopWindowManagerEffect& effect);

} // namespace tandrel
