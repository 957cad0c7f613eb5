#pragma once

#include "core/json/EnumTable.h"
#include "core/json/Json.h"
#include "daw/values/TextConversion.h"

#include <array>
#include <string>
#include <string_view>

namespace tandrel {

// Audio file formats of a mix export.
enum class ExportAudioFormat { wav, aiff, mp3, m4a };

constexpr auto enumTable(ExportAudioFormat)
{
    using E = ExportAudioFormat;
    return std::array{
        EnumEntry<E>{E::wav, "wav", "WAV"},
        EnumEntry<E>{E::aiff, "aiff", "AIFF"},
        EnumEntry<E>{E::mp3, "mp3", "MP3"},
        EnumEntry<E>{E::m4a, "m4a", "M4A"},
    };
}

std::string toString(ExportAudioFormat format);
// The JSON form of the value itself: its text form.
Json toJson(ExportAudioFormat format);

// Lower-cased text containing "wav", "aiff", "mp3", "m4a", tested in that order; otherwise wav
// with the line "Invalid export audio format: <text>, defaulting to WAV".
TextConversion<ExportAudioFormat> readExportAudioFormat(std::string_view text);
ExportAudioFormat exportAudioFormatFromString(std::string_view text);

} // namespace tandrel
