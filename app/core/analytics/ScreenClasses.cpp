/*
 * Maps a route name to the screen class that analytics reports for it, by a linear search of a
 * fixed table of twelve routes.
 */
#include "core/analytics/ScreenClasses.h"

#include <array>
#include <string_view>
#include <utility>

namespace tandrel {

std::string screenClassOfRoute(const std::optional<std::string>& routeName)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> screens{{
        {"auth", "AuthLoginScreen"},
        {"signUp", "AuthSingUpScreen"},
        {"mini", "MiniScreen"},
        {"talk", "TalkScreen"},
        {"history", "HistoryScreen"},
        {"news", "NewsScreen"},
        {"text", "TextScreen"},
        {"audioSettings", "SettingsAudioScreen"},
        {"deviceSettings", "SettingsDeviceScreen"},
        {"debugInfo", "DebugInfoScreen"},
        {"debugAgentTester", "DebugAgentTesterScreen"},
        {"debugServerSettings", "DebugServerSettingsScreen"},
    }};
    if (routeName) {
        for (const auto& [route, screen] : screens)
            if (route == *routeName)
                return std::string(screen);
    }
    // A missing name and a route not in the table both end here. For example, "settings" gives
    // "Page" because only "audioSettings" and "deviceSettings" are listed.
    return "Page";
}

} // namespace tandrel
