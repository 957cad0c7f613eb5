#pragma once

#include "core/json/EnumTable.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tandrel {

// The sample rates a session or bounce can use.
enum class SampleRate { rate44100, rate48000, rate88200, rate96000, rate176400, rate192000 };

constexpr auto enumTable(SampleRate)
{
    using E = SampleRate;
    return std::array{
        EnumEntry<E>{E::rate44100, "rate44100", "44100"},
        EnumEntry<E>{E::rate48000, "rate48000", "48000"},
        EnumEntry<E>{E::rate88200, "rate88200", "88200"},
        EnumEntry<E>{E::rate96000, "rate96000", "96000"},
        EnumEntry<E>{E::rate176400, "rate176400", "176400"},
        EnumEntry<E>{E::rate192000, "rate192000", "192000"},
    };
}

// The rate in hertz in decimal: "48000".
std::string toString(SampleRate rate);
// 48000 for rate48000.
std::int64_t hertz(SampleRate rate);
// "44.1 kHz", "48 kHz".
std::string displayName(SampleRate rate);

// The rate of exactly this many hertz; raises ArgumentError "Unsupported sample rate: <hz> Hz".
SampleRate sampleRateFromHz(std::int64_t hz);
// The first run of digits in the text, as hertz ("rate48000", "48000 Hz"); raises ArgumentError
// "Unsupported sample rate: <text>" when there is none or it is no supported rate.
SampleRate sampleRateFromString(std::string_view text);

} // namespace tandrel
