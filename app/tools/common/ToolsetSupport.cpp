/*
 * Helpers the domain toolsets share. They build the JSON pieces of a tool's schema and the
 * instruction text, map tool names to executors, and vet the model's arguments before use. The
 * functions keep no state and can be called in any order. Both path checks rely on
 * hasControlCharacter, so they flag the same bytes.
 */
#include "tools/common/ToolsetSupport.h"

#include "tools/configs/ToolSchema.h"

#include "core/errors/AppError.h"
#include "core/json/JsonCodec.h"

namespace tandrel::tools {

// std::map::emplace leaves an existing entry alone, so when two functions share a name, the first
// in the list keeps the executor and later ones are dropped silently.
std::map<std::string, agents::ToolExecutor> wrapAll(const std::vector<LocalToolFunction>& functions,
                                                    const std::shared_ptr<DAWFacade>& facade)
{
    std::map<std::string, agents::ToolExecutor> executors;
    for (const auto& function : functions)
        executors.emplace(function.name, wrapLocalToolCall(function, facade));
    return executors;
}

// A linear scan that returns the first match. The reference points into the caller's vector and
// holds only while that vector is neither changed nor destroyed.
const LocalToolFunction& functionNamed(const std::vector<LocalToolFunction>& functions, std::string_view name)
{
    for (const auto& function : functions)
        if (function.name == name)
            return function;
    throw ArgumentError("No tool function named " + std::string(name));
}

Json typedProperty(const std::string& type, const std::string& description)
{
    Json property = Json::object();
    property["type"] = type;
    property["description"] = description;
    return property;
}

Json trackTypeProperty()
{
    Json property = typedProperty("string", "The type of track");
    property["enum"] = {"unknown", "audio", "midi", "aux", "group", "master", "instrument", "folder", "routingFolder"};
    return property;
}

std::string instructionLines(const std::vector<std::string>& lines)
{
    std::string text;
    // Every line, the last included, gets its own line feed: {"a", ""} gives "a\n\n", and an empty
    // list gives an empty string.
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

Json operationOf(const std::string& family, const std::string& action)
{
    Json operation = Json::object();
    operation["operationType"] = family;
    operation["action"] = action;
    return operation;
}

Json errorData(const std::string& text)
{
    Json data = Json::object();
    data["error"] = text;
    return data;
}

agents::AgentTool functionTool(std::string name, std::string description,
                               std::vector<std::pair<std::string, Json>> properties, std::vector<std::string> required)
{
    return agents::AgentTool{std::move(name), std::move(description), "function",
                             toolParameters(std::move(properties), std::move(required))};
}

Json describedEnumProperty(const std::string& description, std::vector<std::string> values)
{
    Json property = typedProperty("string", description);
    property["enum"] = std::move(values);
    return property;
}

namespace {

bool hasControlCharacter(std::string_view text)
{
    for (const char c : text) {
        // The cast keeps bytes of 0x80 and above, such as UTF-8 "é" (0xC3 0xA9), from going
        // negative and being taken for control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            return true;
    }
    return false;
}

} // namespace

const Json* presentArgument(const Json& arguments, std::string_view key)
{
    if (!arguments.is_object())
        return nullptr;
    const Json* value = json::find(arguments, key);
    // A member that is present but JSON null is reported as absent, so {"name": null} and {} are
    // treated alike.
    return value && !value->is_null() ? value : nullptr;
}

std::string fileNameProblem(std::string_view name)
{
    if (name.empty())
        return "the name is empty";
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
    // The empty check must come first, because front() on an empty view is undefined.
    if (directory.empty() || directory.front() != '/')
        return "the output directory must be an absolute path";
    if (hasControlCharacter(directory))
        return "the output directory may not contain control characters";
    std::size_t start = 0;
    // Splits the path at each slash and tests every step: for "/a/../b" the steps are "", "a" and
    // "..", and the third is refused. The condition start <= size lets "/a/" yield a last empty
    // step before npos ends the loop.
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
    // The separator goes only between parts: {"a","b"} with ", " gives "a, b", and one part comes
    // back unchanged.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            text += separator;
        text += parts[i];
    }
    return text;
}

} // namespace tandrel::tools
