#pragma once

#include "core/json/EnumTable.h"

#include <array>
#include <string>
#include <string_view>

namespace tandrel {

// The categories of plug-in the assistant can insert.
enum class PluginCategory { reverb, delay, eq, compressor, deesser, expanderGate, pitch, channelStrip, instrument, distortion, click, sampler };

constexpr auto enumTable(PluginCategory)
{
    using E = PluginCategory;
    return std::array{
        EnumEntry<E>{E::reverb, "reverb", "Reverb"},
        EnumEntry<E>{E::delay, "delay", "Delay"},
        EnumEntry<E>{E::eq, "eq", "EQ"},
        EnumEntry<E>{E::compressor, "compressor", "Compressor"},
        EnumEntry<E>{E::deesser, "deesser", "De-Esser"},
        EnumEntry<E>{E::expanderGate, "expanderGate", "Expander/Gate"},
        EnumEntry<E>{E::pitch, "pitch", "Pitch"},
        EnumEntry<E>{E::channelStrip, "channelStrip", "Channel Strip"},
        EnumEntry<E>{E::instrument, "instrument", "Instrument"},
        EnumEntry<E>{E::distortion, "distortion", "Distortion"},
        EnumEntry<E>{E::click, "click", "Click"},
        EnumEntry<E>{E::sampler, "sampler", "Sampler"},
    };
}

// "De-Esser", "Expander/Gate".
std::string toString(PluginCategory category);

// Lower-cased text equal to "reverb", "delay", "eq", "compressor", "deesser", "expander/gate",
// "pitch", "channel strip", "instrument", "distortion", "click" or "sampler". Otherwise logs and
// raises ArgumentError "Invalid plugin category: <text>".
PluginCategory pluginCategoryFromString(std::string_view text);

} // namespace tandrel
