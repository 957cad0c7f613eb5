/*
 * Converts session audio formats to text and JSON, both using the display text ("WAV"). It reads
 * them from free text by substring search rather than exact names.
 */
#include "SessionAudioFormat.h"

#include "daw/values/TextMatching.h"

namespace tandrel {

std::string toString(SessionAudioFormat format)
{
    return std::string(enumText(format));
}

Json toJson(SessionAudioFormat format)
{
    return std::string(enumText(format));
}

TextConversion<SessionAudioFormat> readSessionAudioFormat(std::string_view text)
{
    const auto lowered = asciiLower(text);
    // wav is checked first, so a text containing both substrings, such as "wav/aiff", reads as
    // wav.
    if (lowered.find("wav") != std::string::npos)
        return {SessionAudioFormat::wav, {}};
    if (lowered.find("aiff") != std::string::npos)
        return {SessionAudioFormat::aiff, {}};
    return {SessionAudioFormat::wav, "Invalid session audio format: " + std::string(text) + ", defaulting to WAV"};
}

SessionAudioFormat sessionAudioFormatFromString(std::string_view text)
{
    return takeLogged(readSessionAudioFormat(text));
}

} // namespace tandrel
