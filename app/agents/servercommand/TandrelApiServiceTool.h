#pragma once

#include "agents/memory/SessionMemory.h"
#include "agents/records/AgentRecords.h"

#include "core/json/Json.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tandrel {
class DAWFacade;
}

namespace tandrel::api {
class YoxApiService;
struct YOXResponse;
}

namespace tandrel::agents {

class SessionUsage;

// The backend's side of the assistant: requests that the backend interprets instead of a local
// tool. One instance per process, made by the service container; use before it exists raises a
// StateError.
class TandrelApiServiceTool {
public:
    // Where the server-cost records go; the process-wide usage files when not given.
    using SessionUsageProvider = std::function<SessionUsage&()>;

    // Makes the one instance. A second call raises a StateError ("already initialized").
    static TandrelApiServiceTool& create(std::shared_ptr<api::YoxApiService> service,
                                         SessionUsageProvider sessionUsage = {});
    // The instance; a StateError while none has been made.
    static TandrelApiServiceTool& instance();
    static bool hasInstance();
    // Tests and the container's teardown: forget the instance; no request of it may be running.
    static void resetInstance();

    TandrelApiServiceTool(const TandrelApiServiceTool&) = delete;
    TandrelApiServiceTool& operator=(const TandrelApiServiceTool&) = delete;

    // The executor of the "processDAWCommand" standard tool: {"toolName": text, "parameters": map}.
    static QCoro::Task<ToolResult> executeDAWCommand(Json arguments, std::optional<SessionMemory> sessionMemory);

    // Asks the backend how it reads the tool call; nothing is executed. Every failure becomes a
    // failed result.
    QCoro::Task<ToolResult> processDAWCommand(Json parameters, std::optional<std::string> sessionId,
                                              std::optional<SessionMemory> sessionMemory, std::string toolName);

    // The serverCommand request with a fresh session snapshot; failures are logged and raised.
    QCoro::Task<api::YOXResponse> processDAWCommandWithYOXResponse(std::shared_ptr<DAWFacade> facade, Json arguments,
                                                                   std::optional<std::string> sessionId,
                                                                   std::optional<SessionMemory> sessionMemory);

    // The JSON text of the memory's session state, "{}" when it holds none.
    static std::string _formatSessionMemory(const SessionMemory& sessionMemory);

private:
    TandrelApiServiceTool(std::shared_ptr<api::YoxApiService> service, SessionUsageProvider sessionUsage);

    SessionUsage& sessionUsage();

    std::shared_ptr<api::YoxApiService> m_service;
    SessionUsageProvider m_sessionUsage;
};

// The executor of the "serverCommand" tool: the backend's reading of the request, run operation
// by operation on the facade. Succeeds only when every operation did.
ToolExecutor wrapServerToolCall(std::shared_ptr<DAWFacade> facade);

} // namespace tandrel::agents
