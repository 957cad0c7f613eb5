#include "tools/common/ToolsetSupport.h"

#include "tools/configs/ToolSchema.h"

#include "core/errors/AppError.h"

namespace tandrel::tools {

std::map<std::string, agents::ToolExecutor> wrapAll(const std::vector<LocalToolFunction>& functions,
                                                    const std::shared_ptr<DAWFacade>& facade)
{
    std::map<std::string, agents::ToolExecutor> executors;
    for (const auto& function : functions)
        executors.emplace(function.name, wrapLocalToolCall(function, facade));
    return executors;
}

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


} // namespace tandrel::tools

namespace tandrel::tools {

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

} // namespace tandrel::tools
