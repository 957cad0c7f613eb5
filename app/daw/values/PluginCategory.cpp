/*
 * Converts plug-in categories to display text and back. The reverse direction matches a fixed list
 * of accepted words, ignoring case, rather than the enum table, so display texts such as
 * "De-Esser" are not accepted.
 */
#include "PluginCategory.h"

#include "core/errors/AppError.h"
#include "core/log/LogService.h"
#include "daw/values/TextMatching.h"

#include <utility>

namespace tandrel {

std::string toString(PluginCategory category)
{
    return std::string(enumText(category));
}

PluginCategory pluginCategoryFromString(std::string_view text)
{
    // The accepted words, which differ from the display texts ("deesser", not "de-esser").
    static constexpr std::pair<std::string_view, PluginCategory> kAccepted[] = {
        {"reverb", PluginCategory::reverb},
        {"delay", PluginCategory::delay},
        {"eq", PluginCategory::eq},
        {"compressor", PluginCategory::compressor},
        {"deesser", PluginCategory::deesser},
        {"expander/gate", PluginCategory::expanderGate},
        {"pitch", PluginCategory::pitch},
        {"channel strip", PluginCategory::channelStrip},
        {"instrument", PluginCategory::instrument},
        {"distortion", PluginCategory::distortion},
        {"click", PluginCategory::click},
        {"sampler", PluginCategory::sampler},
    };
    // A linear search in list order. Each word is compared whole and only ASCII case is ignored,
    // so "EQ" and "Channel Strip" match but " eq" with a leading space does not.
    for (const auto& [word, category] : kAccepted)
        if (equalsIgnoringCase(word, text))
            return category;
    // Unlike the quantize and audio-format readers, an unknown word has no fallback value: it is
    // logged at error level and then thrown.
    const auto message = "Invalid plugin category: " + std::string(text);
    LogService::e(message);
    throw ArgumentError(message);
}

} // namespace tandrel
