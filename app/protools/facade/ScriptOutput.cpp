/*
 * Parses the text that the AppleScript files print back into values: a tempo as a number and an
 * insert slot as an Insert.
 */
#include "ScriptOutput.h"

#include "core/errors/AppError.h"
#include "daw/values/TextMatching.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace tandrel {

double parseTempo(std::string_view text)
{
    double value = 0.0;
    // from_chars ignores the user's locale and skips no white space. "120.5" parses fully, but
    // "120 bpm" or " 120" stops early or fails, and the end check then rejects it.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        throw FormatError("Invalid tempo: \"" + std::string(text) + "\"");
    return value;
}

std::optional<Insert> parseInsertSlot(std::string_view output)
{
    constexpr std::string_view space = " \t\r\n\f\v";
    const auto first = output.find_first_not_of(space);
    if (first == std::string_view::npos)
        return std::nullopt;
    // Trims blanks from both ends before the case-insensitive name lookup, so "  B\n" is looked up
    // as "B". Output made only of blanks has already returned nothing above.
    return enumFromNameIgnoringCase<Insert>(output.substr(first, output.find_last_not_of(space) - first + 1));
}

} // namespace tandrel
