#pragma once

#include "agents/memory/SessionMemory.h"

#include "core/json/JsonCodec.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tandrel::agents {

// One tool of an agent. Its JSON form is what the realtime model is shown.
struct AgentTool {
    std::string name;
    std::string description;
    std::string type = "function";
    // The JSON-schema object of the arguments.
    Json parameters = Json::object();

    bool operator==(const AgentTool&) const = default;

    static constexpr auto jsonFields()
    {
        using S = AgentTool;
        return std::tuple{field("type", &S::type), field("name", &S::name), field("description", &S::description),
                          field("parameters", &S::parameters)};
    }

    Json toJson() const { return recordToJson(*this); }
    std::string toString() const { return "AgentTool(name: " + name + ")"; }
};

// The outcome of one tool. Tools report failure here, never by throwing to their caller.
struct ToolResult {
    // Empty for results the runtime builds itself (transfers, registry errors).
    std::string toolName;
    bool success = false;
    std::string message;
    std::optional<std::string> agentName;
    // Empty when there is nothing to report.
    Json data = Json::object();

    bool operator==(const ToolResult&) const = default;

    struct Changes {
        std::optional<std::string> agentName;
        std::optional<std::string> message;
        std::optional<Json> data;
    };
    // Tool name and success are kept.
    ToolResult copyWith(Changes changes) const;
};

// One agent: its instructions, its tools and whom it may hand the user over to.
class AgentConfig {
public:
    AgentConfig() = default;
    AgentConfig(std::string name, std::string description, std::string instructions, std::vector<AgentTool> tools,
                std::vector<AgentConfig> downstreamAgents = {});
    virtual ~AgentConfig() = default;

    const std::string& name() const { return m_name; }
    const std::string& description() const { return m_description; }
    const std::string& instructions() const { return m_instructions; }
    const std::vector<AgentTool>& tools() const { return m_tools; }
    // Kept as plain configurations: a hand-over only reads their names and descriptions.
    const std::vector<AgentConfig>& downstreamAgents() const { return m_downstreamAgents; }
    // Always ["text"].
    const std::vector<std::string>& modalities() const;

    struct Changes {
        std::optional<std::vector<AgentTool>> tools;
        std::optional<std::vector<AgentConfig>> downstreamAgents;
    };
    AgentConfig copyWith(Changes changes) const;

    std::string toString() const { return "AgentConfig(name: " + m_name + ")"; }

    bool operator==(const AgentConfig&) const = default;

protected:
    std::string m_name;
    std::string m_description;
    std::string m_instructions;
    std::vector<AgentTool> m_tools;
    std::vector<AgentConfig> m_downstreamAgents;
};

// Runs one tool: the call's arguments and, when the runtime has one, the session memory.
using ToolExecutor = std::function<QCoro::Task<ToolResult>(Json arguments, std::optional<SessionMemory> sessionMemory)>;

// An agent that runs its tools locally.
class YoxAgentConfig : public AgentConfig {
public:
    YoxAgentConfig() = default;
    YoxAgentConfig(std::string name, std::string description, std::string instructions, std::vector<AgentTool> tools,
                   std::map<std::string, ToolExecutor> toolExecutors, std::vector<AgentConfig> downstreamAgents = {},
                   SessionMemory sessionMemory = {});

    const SessionMemory& sessionMemory() const { return m_sessionMemory; }
    const std::map<std::string, ToolExecutor>& toolExecutors() const { return m_toolExecutors; }

    struct Changes {
        std::optional<std::vector<AgentTool>> tools;
        std::optional<std::vector<AgentConfig>> downstreamAgents;
        std::optional<SessionMemory> sessionMemory;
    };
    // Name, description, instructions and executors are kept.
    YoxAgentConfig copyWith(Changes changes) const;

private:
    SessionMemory m_sessionMemory;
    std::map<std::string, ToolExecutor> m_toolExecutors;
};

// One hand-over between agents.
struct AgentTransfer {
    AgentConfig from;
    AgentConfig to;

    std::string toString() const { return "AgentTransfer(from: " + from.name() + ", to: " + to.name() + ")"; }
};

// One tool invocation.
struct ToolCall {
    std::string name;
    Json arguments = Json::object();

    bool operator==(const ToolCall&) const = default;
};

// What the user interface shows of tool work: nothing, one tool running, or a hand-over.
class ToolExecutionState {
public:
    enum class Kind { idle, executingTool, agentTransfer };

    static const ToolExecutionState& idle();
    static const ToolExecutionState& agentTransfer();
    static ToolExecutionState executingTool(std::string toolName);

    Kind kind() const { return m_kind; }
    // Set only for executingTool.
    const std::string& toolName() const { return m_toolName; }

    bool operator==(const ToolExecutionState&) const = default;
    std::string toString() const;

private:
    ToolExecutionState(Kind kind, std::string toolName) : m_kind(kind), m_toolName(std::move(toolName)) {}

    Kind m_kind;
    std::string m_toolName;
};

// Turns the records into the realtime conversation's JSON. Holds no state.
class AgentConfigMapper {
public:
    // The conversation.item.create that answers a tool call. Tool and agent names stay out.
    static Json convertToolResultToFunctionCallOutput(const std::string& callId, const ToolResult& result);
    // {"name", "arguments", "call_id"}; arguments given as text are decoded (a decoding error
    // reaches the caller).
    static Json convertFunctionCallToToolRequest(const Json& call);
    // {"name", "instructions", "tools"}; the session is still configured, without tools, when
    // something fails.
    static Json convertAgentToWebRTCFormat(const AgentConfig& config);

private:
    static Json convertTools(const std::vector<AgentTool>& tools);
};

} // namespace tandrel::agents
