#pragma once

#include "agents/memory/SessionState.h"
#include "agents/records/AgentRecords.h"
#include "daw/commands/CommandResult.h"

#include "core/json/Json.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tandrel {
class DAWFacade;
}

namespace tandrel::agents {
class AgentTracer;
class SessionPassImpl;
}

namespace tandrel::tools {

// One tool of a domain agent: the model's arguments as they came, the session memory (which no
// tool reads) and the facade it acts on.
using ToolFunction = std::function<QCoro::Task<agents::ToolResult>(
    Json arguments, std::optional<agents::SessionMemory> sessionMemory, std::shared_ptr<DAWFacade> facade)>;

// A tool function with the name it reports under.
struct LocalToolFunction {
    std::string name;
    ToolFunction function;

    // How the executor names the function when it has no result of the function's own.
    std::string text() const { return "LocalCommandTool." + name; }
};

// The static helpers every local tool shares: turning an operation data map into a command and
// running it between the tracer's two calls, and the readiness check.
class LocalCommandTool {
public:
    // What the tools reach in the service container. Each is asked on every call, so the
    // container may set them after the agent configurations are made.
    struct Services {
        // The tracer, or null while there is none.
        std::function<agents::AgentTracer*()> tracer;
        // The session pass the executor writes into; the process-wide one when not set.
        std::function<agents::SessionPassImpl&()> sessionPass;
        // The snapshot taken after every call; SessionInfoBuilder::build when not set.
        std::function<QCoro::Task<agents::SessionState>(std::shared_ptr<DAWFacade>)> snapshot;
    };

    // Set by the service container once it has the tracer; tests set their own.
    static void setServices(Services services);
    // Back to no tracer, the process-wide session pass and the real snapshot.
    static void resetServices();

    // The command the factory makes of the map, run and traced. A failure while the command
    // runs comes back as a failed result; what the factory raises while reading the map leaves.
    static QCoro::Task<CommandResult<Json>> createAndExecuteCommand(Json data, std::shared_ptr<DAWFacade> facade);

    // "isHostReady": success and data.isReady when Pro Tools answers that it is ready.
    static QCoro::Task<agents::ToolResult> isHostReady(std::shared_ptr<DAWFacade> facade);

    // The services' current values with their defaults filled in, for the executor.
    static agents::AgentTracer* tracer();
    static agents::SessionPassImpl& sessionPass();
    static QCoro::Task<agents::SessionState> snapshot(std::shared_ptr<DAWFacade> facade);
};

// The executor an agent configuration registers for a local tool: readiness check, the tool
// function, then the call's toolInfo and a session snapshot in the session pass. Once the tool
// has run, trouble with the bookkeeping is logged and the tool's result stands.
agents::ToolExecutor wrapLocalToolCall(LocalToolFunction function, std::shared_ptr<DAWFacade> facade);

} // namespace tandrel::tools
