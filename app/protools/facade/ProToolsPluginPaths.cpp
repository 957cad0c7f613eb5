/*
 * Looks up, in a fixed table, which stock plug-in and menu folder serve a plug-in category, and
 * renders that pair as a " > "-separated menu path.
 */
#include "ProToolsPluginPaths.h"

#include <array>
#include <utility>

namespace tandrel {

namespace {

// One table row: the category asked for, the menu folder it sits in, and the plug-in's menu name;
// the views point at string literals, so rows stay valid for the program's life.
struct PluginRow {
    PluginCategory category;
    std::string_view menuFolder;
    std::string_view plugin;
};

// Instrument and sampler insert the same plug-in.
constexpr std::array<PluginRow, 12> kPluginTable{{
    {PluginCategory::reverb, "Reverb", "D-Verb"},
    {PluginCategory::delay, "Delay", "Mod Delay III"},
    {PluginCategory::eq, "EQ", "EQ3 7-Band"},
    {PluginCategory::compressor, "Dynamics", "Dyn3 Compressor/Limiter"},
    {PluginCategory::deesser, "Dynamics", "Dyn3 De-Esser"},
    {PluginCategory::expanderGate, "Dynamics", "Dyn3 Expander/Gate"},
    {PluginCategory::pitch, "Pitch Shift", "Pitch II"},
    {PluginCategory::channelStrip, "Dynamics", "Channel Strip"},
    {PluginCategory::instrument, "Instrument", "Xpand!2"},
    {PluginCategory::distortion, "Harmonic", "Lo-Fi"},
    {PluginCategory::click, "Instrument", "Click"},
    {PluginCategory::sampler, "Instrument", "Xpand!2"},
}};

} // namespace

std::optional<std::vector<std::string>> ProToolsPluginPaths::pathSegments(PluginCategory category)
{
    // First matching row wins; a category with no row gives nullopt.
    for (const auto& row : kPluginTable)
        if (row.category == category)
            return std::vector<std::string>{std::string(row.menuFolder), std::string(row.plugin)};
    return std::nullopt;
}

std::string ProToolsPluginPaths::joinPathSegments(const std::vector<std::string>& segments)
{
    std::string path;
    // The separator goes only between segments: {} gives "", {"EQ"} gives "EQ", {"EQ", "EQ3
    // 7-Band"} gives "EQ > EQ3 7-Band".
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i > 0)
            path += " > ";
        path += segments[i];
    }
    return path;
}

std::optional<std::string> ProToolsPluginPaths::pluginPath(PluginCategory category)
{
    auto segments = pathSegments(category);
    if (!segments)
        return std::nullopt;
    return joinPathSegments(*segments);
}

} // namespace tandrel
