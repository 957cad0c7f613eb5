#include "ScriptArguments.h"

#include <array>
#include <charconv>

namespace tandrel {

std::string scriptBool(bool value)
{
    return value ? "true" : "false";
}

std::string scriptRealNumber(double value)
{
    // The shortest text that reads back as the same number, in plain notation: osascript parses
    // it whatever the user's locale, which is why no stream formatting is used here.
    std::array<char, 400> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::fixed);
    std::string text = error == std::errc() ? std::string(buffer.data(), end) : std::string("0");
    if (text.find('.') == std::string::npos)
        text += ".0";
    return text;
}

} // namespace tandrel
