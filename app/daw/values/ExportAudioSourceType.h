/*
 * Lists the kinds of mix-export source. Each has an identifier name, which ExportAudioSource
 * writes as its JSON form, and a qualified display text.
 */
#pragma once

#include "core/json/EnumTable.h"

#include <array>
#include <string>
#include <string_view>

namespace tandrel {

// The kinds of source of a mix export.
enum class ExportAudioSourceType { physicalOut, bus, output };

constexpr auto enumTable(ExportAudioSourceType)
{
    using E = ExportAudioSourceType;
    return std::array{
        EnumEntry<E>{E::physicalOut, "physicalOut", "ExportAudioSourceType.physicalOut"},
        EnumEntry<E>{E::bus, "bus", "ExportAudioSourceType.bus"},
        EnumEntry<E>{E::output, "output", "ExportAudioSourceType.output"},
    };
}

// Gives the qualified text, not the bare name.
std::string toString(ExportAudioSourceType type);

} // namespace tandrel
