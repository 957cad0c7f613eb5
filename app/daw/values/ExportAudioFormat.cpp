/*
 * Writes ExportAudioFormat as its upper-case table text. Reading searches lower-cased text for
 * each format's name and falls back to WAV with a message.
 */
#include "ExportAudioFormat.h"

#include "daw/values/TextMatching.h"

namespace tandrel {

std::string toString(ExportAudioFormat format)
{
    return std::string(enumText(format));
}

Json toJson(ExportAudioFormat format)
{
    return std::string(enumText(format));
}

TextConversion<ExportAudioFormat> readExportAudioFormat(std::string_view text)
{
    // The names are the lower-case words looked for, in declaration order.
    const auto lowered = asciiLower(text);
    // First match wins: "my.wav.mp3" gives wav because wav is tested before mp3.
    for (const auto format : enumValues<ExportAudioFormat>())
        if (lowered.find(enumName(format)) != std::string::npos)
            return {format, {}};
    return {ExportAudioFormat::wav, "Invalid export audio format: " + std::string(text) + ", defaulting to WAV"};
}

ExportAudioFormat exportAudioFormatFromString(std::string_view text)
{
    return takeLogged(readExportAudioFormat(text));
}

} // namespace tandrel
