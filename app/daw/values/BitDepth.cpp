/*
 * Turns BitDepth into its table text for strings and JSON alike, and reads it back by substring
 * search, so text such as "24-bit" gives bit24. Text matching none of the three falls back to
 * 32-bit float with a message.
 */
#include "BitDepth.h"

#include "daw/values/TextMatching.h"

namespace tandrel {

std::string toString(BitDepth depth)
{
    return std::string(enumText(depth));
}

Json toJson(BitDepth depth)
{
    return std::string(enumText(depth));
}

TextConversion<BitDepth> readBitDepth(std::string_view text)
{
    // "16" before "24": a text holding both is 16-bit.
    const auto lowered = asciiLower(text);
    if (lowered.find("16") != std::string::npos)
        return {BitDepth::bit16, {}};
    if (lowered.find("24") != std::string::npos)
        return {BitDepth::bit24, {}};
    if (lowered.find("32") != std::string::npos)
        return {BitDepth::bit32Float, {}};
    // Empty text also ends here.
    return {BitDepth::bit32Float, "Invalid bit depth: " + std::string(text) + ", defaulting to 32-bit float"};
}

BitDepth bitDepthFromString(std::string_view text)
{
    return takeLogged(readBitDepth(text));
}

} // namespace tandrel
