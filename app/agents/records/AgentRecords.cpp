/*
 * Builds modified copies of agent records, shares fixed tool-execution states, and turns tool
 * results, function calls and agent configurations into the realtime conversation's JSON. The tool
 * and agent conversions log their progress and, on an exception, fall back to an empty tool list,
 * so a session can still be configured. The function-call conversion lets a parse error in text
 * arguments reach its caller. A tool result travels as a conversation.item.create event whose
 * output field is a JSON string.
 */
#include "AgentRecords.h"

#include "core/json/JsonMembers.h"
#include "core/log/LogService.h"

namespace tandrel::agents {

// Starting from a full copy keeps toolName and success as they were, and any change left unset
// keeps its field too. agentName is assigned as an optional, so a change can set it but never
// clear it.
ToolResult ToolResult::copyWith(Changes changes) const
{
    ToolResult copy = *this;
    if (changes.agentName)
        copy.agentName = std::move(changes.agentName);
    if (changes.message)
        copy.message = std::move(*changes.message);
    if (changes.data)
        copy.data = std::move(*changes.data);
    return copy;
}

AgentConfig::AgentConfig(std::string name, std::string description, std::string instructions,
                         std::vector<AgentTool> tools, std::vector<AgentConfig> downstreamAgents)
    : m_name(std::move(name))
    , m_description(std::move(description))
    , m_instructions(std::move(instructions))
    , m_tools(std::move(tools))
    , m_downstreamAgents(std::move(downstreamAgents))
{
}

// Every configuration, whatever its tools, returns the same text-only list; the function-local
// static is built once, so the returned reference stays valid for the whole process.
const std::vector<std::string>& AgentConfig::modalities() const
{
    static const std::vector<std::string> textOnly{"text"};
    return textOnly;
}

// Rebuilds through the constructor, keeping name, description and instructions. Called on a
// YoxAgentConfig, it returns a plain AgentConfig without executors or session memory.
AgentConfig AgentConfig::copyWith(Changes changes) const
{
    return AgentConfig(m_name, m_description, m_instructions, changes.tools ? std::move(*changes.tools) : m_tools,
                       changes.downstreamAgents ? std::move(*changes.downstreamAgents) : m_downstreamAgents);
}

YoxAgentConfig::YoxAgentConfig(std::string name, std::string description, std::string instructions,
                               std::vector<AgentTool> tools, std::map<std::string, ToolExecutor> toolExecutors,
                               std::vector<AgentConfig> downstreamAgents, SessionMemory sessionMemory)
    : AgentConfig(std::move(name), std::move(description), std::move(instructions), std::move(tools),
                  std::move(downstreamAgents))
    , m_sessionMemory(std::move(sessionMemory))
    , m_toolExecutors(std::move(toolExecutors))
{
}

// The executors are always copied from this object; changes can replace only tools, downstream
// agents and session memory.
YoxAgentConfig YoxAgentConfig::copyWith(Changes changes) const
{
    return YoxAgentConfig(m_name, m_description, m_instructions, changes.tools ? std::move(*changes.tools) : m_tools,
                          m_toolExecutors,
                          changes.downstreamAgents ? std::move(*changes.downstreamAgents) : m_downstreamAgents,
                          changes.sessionMemory ? std::move(*changes.sessionMemory) : m_sessionMemory);
}

// idle and agentTransfer carry no tool name, so each is a single static instance, and callers
// compare states by value.
const ToolExecutionState& ToolExecutionState::idle()
{
    static const ToolExecutionState state(Kind::idle, {});
    return state;
}

const ToolExecutionState& ToolExecutionState::agentTransfer()
{
    static const ToolExecutionState state(Kind::agentTransfer, {});
    return state;
}

ToolExecutionState ToolExecutionState::executingTool(std::string toolName)
{
    return ToolExecutionState(Kind::executingTool, std::move(toolName));
}

// The text mirrors a constructor call; for example, executingTool("mix") gives
// ToolExecutionState.executingTool(toolName: mix). The final return is reached only for a kind
// outside the enum.
std::string ToolExecutionState::toString() const
{
    switch (m_kind) {
    case Kind::idle:
        return "ToolExecutionState.idle()";
    case Kind::executingTool:
        return "ToolExecutionState.executingTool(toolName: " + m_toolName + ")";
    case Kind::agentTransfer:
        return "ToolExecutionState.agentTransfer()";
    }
    return {};
}

Json AgentConfigMapper::convertToolResultToFunctionCallOutput(const std::string& callId, const ToolResult& result)
{
    std::vector<json::Member> members;
    // Reserves room for success and message plus one member per data entry; data with three keys
    // reserves five.
    members.reserve(2 + (result.data.is_object() ? result.data.size() : 0));
    members.emplace_back("success", result.success);
    members.emplace_back("message", result.message);
    // A data entry named like one of the two replaces it in its place.
    if (result.data.is_object())
        for (auto it = result.data.begin(); it != result.data.end(); ++it)
            members.emplace_back(it.key(), it.value());
    // dumpSafe turns the object into text, so the event's output field holds a string rather than
    // nested JSON.
    const Json output = json::objectOfMembers(members);

    Json item = Json::object();
    item["type"] = "function_call_output";
    item["call_id"] = callId;
    item["output"] = json::dumpSafe(output);
    Json event = Json::object();
    event["type"] = "conversation.item.create";
    event["item"] = std::move(item);
    return event;
}

Json AgentConfigMapper::convertFunctionCallToToolRequest(const Json& call)
{
    // On a call that is not an object, or for an absent key, the lookup yields JSON null instead
    // of throwing, so a malformed call becomes a request with null fields.
    const auto member = [&](std::string_view key) -> Json {
        if (!call.is_object())
            return nullptr;
        const Json* value = json::find(call, key);
        return value ? *value : Json(nullptr);
    };
    Json arguments = member("arguments");
    // Structured arguments pass through unchanged; text arguments are parsed, and a parse failure
    // propagates to the caller.
    if (arguments.is_string())
        arguments = json::parse(arguments.get<std::string>());

    Json request = Json::object();
    request["name"] = member("name");
    request["arguments"] = std::move(arguments);
    request["call_id"] = member("call_id");
    return request;
}

Json AgentConfigMapper::convertTools(const std::vector<AgentTool>& tools)
{
    // Any exception while building the list is logged and yields an empty array, so one bad tool
    // drops every tool, not only itself.
    try {
        LogService::d("Converting " + std::to_string(tools.size()) + " tools to WebRTC format");
        Json list = Json::array();
        for (const auto& tool : tools) {
            LogService::d("Converting tool: " + tool.name);
            Json entry = Json::object();
            // The model only knows function tools, whatever the record says.
            entry["type"] = "function";
            entry["name"] = tool.name;
            entry["description"] = tool.description;
            entry["parameters"] = tool.parameters;
            list.push_back(std::move(entry));
        }
        LogService::d("Successfully converted " + std::to_string(list.size()) + " tools");
        return list;
    } catch (const std::exception& error) {
        LogService::e("Error converting tools to WebRTC format", error.what());
        return Json::array();
    }
}

Json AgentConfigMapper::convertAgentToWebRTCFormat(const AgentConfig& config)
{
    try {
        LogService::i("Converting agent to WebRTC format: " + config.name());
        LogService::d("Agent tools count: " + std::to_string(config.tools().size()));
        // An agent without tools only triggers a warning and is still converted, with an empty
        // tools array.
        if (config.tools().empty())
            LogService::w("Agent has no tools: " + config.name());
        else
            for (const auto& tool : config.tools())
                LogService::d("Tool: " + tool.name + ", Type: " + tool.type);

        Json out = Json::object();
        out["name"] = config.name();
        out["instructions"] = config.instructions();
        // convertTools catches its own errors, so a failing tool gives an empty list here without
        // reaching the outer catch.
        out["tools"] = convertTools(config.tools());
        LogService::d("Converted tools count: " + std::to_string(out["tools"].size()));
        return out;
    } catch (const std::exception& error) {
        LogService::e("Error converting agent to WebRTC format", error.what());
        Json out = Json::object();
        out["name"] = config.name();
        out["instructions"] = config.instructions();
        out["tools"] = Json::array();
        return out;
    }
}

} // namespace tandrel::agents
