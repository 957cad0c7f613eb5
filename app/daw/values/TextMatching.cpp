/*
 * Provides ASCII-only case folding, which the text readers use to lower-case input and to compare
 * words without regard to case.
 */
#include "TextMatching.h"

namespace tandrel {

namespace {
constexpr char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

std::string asciiLower(std::string_view text)
{
    std::string lowered(text);
    for (char& c : lowered)
        c = lowerAscii(c);
    return lowered;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // Texts of different lengths can never match, so the function returns before comparing any
    // bytes.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

} // namespace tandrel
