#pragma once

#include "core/json/EnumTable.h"
#include "core/json/Json.h"
#include "daw/values/TextConversion.h"

#include <array>
#include <string>
#include <string_view>

namespace tandrel {

// Audio file formats of a session or a track bounce.
enum class SessionAudioFormat { wav, aiff };

constexpr auto enumTable(SessionAudioFormat)
{
    using E = SessionAudioFormat;
    return std::array{
        EnumEntry<E>{E::wav, "wav", "WAV"},
        EnumEntry<E>{E::aiff, "aiff", "AIFF"},
    };
}

std::string toString(SessionAudioFormat format);
// The JSON form of the value itself: its text form.
Json toJson(SessionAudioFormat format);

// Lower-cased text containing "wav" gives wav, "aiff" aiff; otherwise wav with the line
// "Invalid session audio format: <text>, defaulting to WAV".
TextConversion<SessionAudioFormat> readSessionAudioFormat(std::string_view text);
SessionAudioFormat sessionAudioFormatFromString(std::string_view text);

} // namespace tandrel
