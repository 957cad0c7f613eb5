/*
 * Declares the clip kinds and their table entries, each an identifier name plus a display text,
 * along with the conversion to text.
 */
#pragma once

#include "core/json/EnumTable.h"

#include <array>
#include <string>
#include <string_view>

namespace tandrel {

// The kind of a clip.
enum class ClipType { unknown, audio, midi };

constexpr auto enumTable(ClipType)
{
    using E = ClipType;
    return std::array{
        EnumEntry<E>{E::unknown, "unknown", "Unknown"},
        EnumEntry<E>{E::audio, "audio", "Audio"},
        EnumEntry<E>{E::midi, "midi", "MIDI"},
    };
}

std::string toString(ClipType type);

} // namespace tandrel
