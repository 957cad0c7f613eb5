#pragma once

// Places on the signed-in program's window as shares of its width and height (the layout scales
// with the window; measured under openbox), and the drawer walk between the desktop pages.

#include "UnderXSteps.h"

#include <map>

namespace tandrel::test::underx {

struct Place {
    double x;
    double y;
};
inline constexpr Place kSignUpLink{0.476, 0.596};
inline constexpr Place kLogInLink{0.488, 0.547};
inline constexpr Place kMenuButton{0.051, 0.087};
inline constexpr Place kMiniSwitch{0.944, 0.0875};
// The settings' own menu, drawer closed.
inline constexpr Place kDeviceSettingsItem{0.070, 0.380};
// Drawer tiles, with the drawer open.
inline const std::map<QString, Place> kDrawerTiles{
    {QStringLiteral("/talk"), {0.153, 0.298}},      {QStringLiteral("/text"), {0.153, 0.375}},
    {QStringLiteral("/history"), {0.153, 0.452}},   {QStringLiteral("/news"), {0.153, 0.528}},
    {QStringLiteral("/settings/audio"), {0.153, 0.605}},
};

// Opens the drawer and clicks the tile of `route`; the caller waits for the route.
inline void clickDrawerTile(const QString& window, const QString& route)
{
    pointAt(window, kMenuButton.x, kMenuButton.y);
    settle(std::chrono::milliseconds(600));
    const Place tile = kDrawerTiles.at(route);
    pointAt(window, tile.x, tile.y);
}

} // namespace tandrel::test::underx
