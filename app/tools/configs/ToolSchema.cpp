/*
 * Builds the JSON Schema fragments that tool definitions share: the object wrapper for a tool's
 * parameters, string properties, the rationale property, and the sub-agents' handleFallback tool.
 * Other builders call them to make their AgentTool parameters.
 */
#include "ToolSchema.h"

namespace tandrel::tools {

Json toolParameters(std::vector<std::pair<std::string, Json>> properties, std::vector<std::string> required)
{
    // Each property is set by name, so a name given twice keeps the later schema.
    Json props = Json::object();
    for (auto& [name, schema] : properties)
        props[name] = std::move(schema);
    Json parameters = Json::object();
    parameters["type"] = "object";
    parameters["properties"] = std::move(props);
    // An empty list still writes "required": [], so every parameter object has all three keys.
    parameters["required"] = std::move(required);
    return parameters;
}

Json stringProperty(const std::string& description)
{
    Json property = Json::object();
    property["type"] = "string";
    property["description"] = description;
    return property;
}

Json rationaleProperty()
{
    return stringProperty("The consideration the model took when deciding to launch this tool");
}

// Its four string properties are all required. It has no rationale property, unlike the tools made
// with rationaleProperty.
agents::AgentTool handleFallbackTool()
{
    return agents::AgentTool{
        handleFallbackName,
        "Use this when a sub-agent cannot complete a task and you need to provide alternative approaches or ask for "
        "clarification. This helps you gracefully handle situations where specialized agents reach their limits.",
        "function",
        toolParameters(
            {
                {"originalRequest", stringProperty("The original user request that could not be completed.")},
                {"failedAgent", stringProperty("The name of the agent that could not complete the task.")},
                {"reason", stringProperty("Why the task could not be completed.")},
                {"alternativeApproach", stringProperty("Your suggested alternative approach or clarification request.")},
            },
            {"originalRequest", "failedAgent", "reason", "alternativeApproach"}),
    };
}

} // namespace tandrel::tools
