#pragma once

#include "daw/values/PluginCategory.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tandrel {

// Which of Pro Tools' own plug-ins goes in for a requested kind of effect, and the menu path
// the plug-in script opens to insert it.
class ProToolsPluginPaths {
public:
    // The menu folder and the plug-in of the category: {"Reverb", "D-Verb"}. Nothing for a
    // category without a row.
    static std::optional<std::vector<std::string>> pathSegments(PluginCategory category);

    // The segments joined by " > ": "Reverb > D-Verb".
    static std::string joinPathSegments(const std::vector<std::string>& segments);

    // joinPathSegments of the category's row; nothing when it has none.
    static std::optional<std::string> pluginPath(PluginCategory category);
};

} // namespace tandrel
