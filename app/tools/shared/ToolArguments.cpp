/*
 * Argument checks shared by the domain tools. presentArgument treats a null member like a missing
 * one. fileNameProblem and outputDirectoryProblem return a reason text that is empty when the
 * value can be used. joined concatenates texts such as messages. Both problem functions use
 * hasControlCharacter, and callers test the returned text with empty() instead of catching an
 * error.
 */
#include "tools/shared/ToolArguments.h"

#include "core/json/JsonCodec.h"

namespace tandrel::tools {

namespace {

bool hasControlCharacter(std::string_view text)
{
    for (const char c : text) {
        // Read as unsigned so that bytes of 0x80 and above, as in UTF-8 text, are not negative and
        // pass; only bytes below 0x20 and the byte 0x7f count.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            return true;
    }
    return false;
}

} // namespace

const Json* presentArgument(const Json& arguments, std::string_view key)
{
    // Lookups are only made on objects, so an array or scalar argument set gives null for every
    // key.
    if (!arguments.is_object())
        return nullptr;
    const Json* value = json::find(arguments, key);
    return value && !value->is_null() ? value : nullptr;
}

std::string fileNameProblem(std::string_view name)
{
    if (name.empty())
        return "the name is empty";
    // The checks run in order and the first one that applies gives the reason, so "a/b" reports
    // the "/" rule.
    if (name == "." || name == "..")
        return "\"" + std::string(name) + "\" is not a name";
    if (name.find('/') != std::string_view::npos)
        return "the name may not contain \"/\"";
    if (hasControlCharacter(name))
        return "the name may not contain control characters";
    return {};
}

std::string outputDirectoryProblem(std::string_view directory)
{
    if (directory.empty() || directory.front() != '/')
        return "the output directory must be an absolute path";
    if (hasControlCharacter(directory))
        return "the output directory may not contain control characters";
    std::size_t start = 0;
    // start <= size lets the step after a trailing slash be read as an empty text. For "/a/../b"
    // the steps are "", "a" and "..", and the loop returns at the third. start never passes size,
    // because end + 1 is at most size.
    while (start <= directory.size()) {
        const auto end = directory.find('/', start);
        const auto step = directory.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (step == "..")
            return "the output directory may not contain \"..\"";
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return {};
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator)
{
    std::string text;
    // An empty list gives "", and one part gives that part with no separator; {"a","b","c"} with
    // ", " gives "a, b, c".
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            text += separator;
        text += parts[i];
    }
    return text;
}

} // namespace tandrel::tools
