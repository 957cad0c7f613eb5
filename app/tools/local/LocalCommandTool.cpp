/*
 * Runs the agents' local tool functions and the DAW commands they issue. wrapLocalToolCall binds a
 * function to a facade, and each call goes through runLocalTool: it marks the call's start, asks
 * isHostReady (itself a command sent through createAndExecuteCommand), runs the function only when
 * the host answered ready, and then records the tool info and a session snapshot in the session
 * pass. One process-wide Services record, replaced by setServices and cleared by resetServices,
 * can supply the tracer, the session pass and the snapshot builder. Without it there is no tracer,
 * and the SessionPassImpl singleton and SessionInfoBuilder are used. Exceptions from commands and
 * tools come back as failed results instead of propagating.
 */
#include "tools/local/LocalCommandTool.h"
#include "tools/local/ToolFunctionShape.h"

#include "agents/memory/SessionInfoBuilder.h"
#include "agents/runtime/AgentTracer.h"
#include "agents/sessionpass/SessionPassImpl.h"
#include "daw/commands/Command.h"
#include "daw/integration/CommandFactory.h"

#include "core/errors/AppError.h"
#include "core/json/JsonCodec.h"
#include "core/log/LogService.h"
#include "core/log/StackTrace.h"

#include <exception>
#include <memory>
#include <utility>

namespace tandrel::tools {

using agents::SessionMemory;
using agents::ToolResult;

namespace {

LocalCommandTool::Services& services()
{
    // The static is built on first use, so the defaults hold until setServices replaces them.
    static LocalCommandTool::Services s;
    return s;
}

// The JSON text of the record the tracer gets when a command has finished.
std::string completionRecord(const CommandResult<Json>& result)
{
    // "error" is null when absent, and "stackTrace" appears only when the result has one.
    Json record = Json::object();
    record["result"] = result.dataToJson();
    record["isSuccess"] = result.isSuccess();
    record["error"] = result.error() ? Json(*result.error()) : Json(nullptr);
    if (result.stackTrace())
        record["stackTrace"] = *result.stackTrace();
    return json::dumpSafe(record);
}

bool isReadyIn(const Json& data)
{
    // True only for an object whose isReady is the boolean true. A missing key, a non-boolean
    // value or non-object data counts as not ready.
    const Json* ready = data.is_object() ? json::find(data, "isReady") : nullptr;
    return ready && ready->is_boolean() && ready->get<bool>();
}

Json toolInfoOf(const Json& arguments, const ToolResult& result)
{
    Json info = Json::object();
    info["tool_name"] = result.toolName;
    info["tool_params"] = arguments;
    info["tool_result"] = result.data;
    info["success"] = result.success;
    info["message"] = result.message;
    return info;
}

QCoro::Task<ToolResult> runLocalTool(LocalToolFunction function, std::shared_ptr<DAWFacade> facade, Json arguments,
                                     std::optional<SessionMemory> sessionMemory)
{
    ToolResult result = toolResult(function.text(), false, "Error: unknown error");
    Json toolInfo = Json::object();
    std::optional<std::string> failure;
    std::optional<std::string> failureTrace;

    try {
        // The latency marks are bookkeeping: a failure there does not keep the tool from running.
        try {
            LocalCommandTool::sessionPass().updateFunctionCallStart();
        } catch (const std::exception& e) {
            LogService::e("Failed to mark the start of a local tool", errorText(e));
        }

        // When the host is not ready, the readiness result itself (isReady false) goes back to the
        // model, and the tool function never runs.
        result = co_await LocalCommandTool::isHostReady(facade);
        if (isReadyIn(result.data))
            result = co_await function.function(arguments, std::move(sessionMemory), facade);

        try {
            LocalCommandTool::sessionPass().updateFunctionCallDone();
        } catch (const std::exception& e) {
            LogService::e("Failed to mark the end of a local tool", errorText(e));
        }
        // toolInfo is built inside the try, so a throw anywhere above leaves it to the failure
        // branch.
        toolInfo = toolInfoOf(arguments, result);
    } catch (...) {
        failure = errorText(std::current_exception());
        failureTrace = currentStackTrace();
    }

    if (failure) {
        LogService::e("Error executing local command", failure, failureTrace);
        // After a failure the recorded info keeps only success and message; tool_name, tool_params
        // and tool_result are absent.
        toolInfo = Json::object();
        toolInfo["success"] = false;
        toolInfo["message"] = "Error: " + *failure;
        result = toolResult(function.text(), false, "Error: " + *failure);
    }

    // The tool has run: what goes wrong while recording it is logged, and its result stands
    // (reporting a change that was made as an error would invite the model to repeat it).
    try {
        LocalCommandTool::sessionPass().addToSessionPass("toolInfo", std::move(toolInfo));
    } catch (const std::exception& e) {
        LogService::e("Failed to record a local tool in the session pass", errorText(e));
    }
    std::optional<std::string> snapshotFailure;
    try {
        // The snapshot is taken even when the tool failed or the host was not ready.
        auto snapshot = co_await LocalCommandTool::snapshot(facade);
        auto state = std::make_shared<const agents::SessionState>(std::move(snapshot));
        // Encoded when the pass is saved: the model is not kept waiting for a large JSON tree.
        LocalCommandTool::sessionPass().addEncodedLater("sessionState", [state] { return state->toJson(); });
    } catch (...) {
        snapshotFailure = errorText(std::current_exception());
    }
    if (snapshotFailure)
        LogService::e("Failed to record the session state after a local tool", snapshotFailure);

    co_return result;
}

} // namespace

void LocalCommandTool::setServices(Services s)
{
    services() = std::move(s);
}

void LocalCommandTool::resetServices()
{
    services() = Services{};
}

agents::AgentTracer* LocalCommandTool::tracer()
{
    const auto& provider = services().tracer;
    // Null when no tracer provider is set; createAndExecuteCommand then skips tracing.
    return provider ? provider() : nullptr;
}

agents::SessionPassImpl& LocalCommandTool::sessionPass()
{
    const auto& provider = services().sessionPass;
    return provider ? provider() : agents::SessionPassImpl::instance();
}

QCoro::Task<agents::SessionState> LocalCommandTool::snapshot(std::shared_ptr<DAWFacade> facade)
{
    // A copy: the services may be replaced while the snapshot is suspended.
    auto builder = services().snapshot;
    if (builder)
        co_return co_await builder(std::move(facade));
    co_return co_await agents::SessionInfoBuilder::build(std::move(facade));
}

QCoro::Task<CommandResult<Json>> LocalCommandTool::createAndExecuteCommand(Json data, std::shared_ptr<DAWFacade> facade)
{
    agents::AgentTracer* const commandTracer = tracer();

    // The factory can return null for data it does not recognise, which gives the failure "Invalid
    // command data".
    std::unique_ptr<CommandBase> command = co_await CommandFactory::createCommand(data, facade);
    if (!command) {
        LogService::e("Failed to create command from data: " + json::dumpSafe(data));
        co_return CommandResult<Json>::failure("Invalid command data");
    }

    const std::string className(command->className());
    if (commandTracer) {
        try {
            commandTracer->onCommandExecutionStarted(json::dumpSafe(command->arguments()), className,
                                                     std::string(enumName(command->commandType())));
        } catch (const std::exception& e) {
            LogService::e("Failed to trace the start of " + className, errorText(e));
        }
    }

    CommandResult<Json> result;
    std::optional<std::string> thrown;
    std::optional<std::string> thrownTrace;
    try {
        // Exceptions from the command become a failed result that carries the message and stack
        // trace. Callers therefore see a CommandResult, not a throw.
        result = co_await command->executeAsJson();
    } catch (...) {
        thrown = errorText(std::current_exception());
        thrownTrace = currentStackTrace();
    }
    if (thrown) {
        LogService::e("Error during command " + className + " execution", thrown, thrownTrace);
        result = CommandResult<Json>::failure(*thrown, thrownTrace);
    }

    if (commandTracer) {
        try {
            // The second argument is true when the command failed.
            commandTracer->onCommandExecutionCompleted(completionRecord(result), !result.isSuccess());
        } catch (const std::exception& e) {
            LogService::e("Failed to trace the end of " + className, errorText(e));
        }
    }
    co_return result;
}

namespace {

// Plain functions: g++ 12 miscompiles some braced initializers inside coroutines.
Json hostReadyOperation()
{
    return Json{{"operationType", "host"}, {"action", "isHostReady"}};
}

ToolResult readinessResult(const CommandResult<Json>& result)
{
    // Only the answer counts, not the result's success flag.
    const Json raw = result.result() ? *result.result() : Json(nullptr);
    // Only a boolean true counts as ready: a result of true gives success; a string "yes", null or
    // a missing result gives "Host is not ready".
    const bool ready = raw.is_boolean() && raw.get<bool>();
    return toolResult("isHostReady", ready, ready ? "Host is ready" : "Host is not ready",
                      Json{{"isReady", ready}, {"result", raw}});
}

ToolResult readinessFailure(const std::string& error)
{
    return toolResult("isHostReady", false, "Host is not ready", Json{{"isReady", false}, {"error", error}});
}

} // namespace

QCoro::Task<ToolResult> LocalCommandTool::isHostReady(std::shared_ptr<DAWFacade> facade)
{
    LogService::i("LocalCommandTool: isHostReady");
    std::optional<std::string> failure;
    try {
        const auto result = co_await createAndExecuteCommand(hostReadyOperation(), std::move(facade));
        co_return readinessResult(result);
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    // Reached only when the readiness command itself threw.
    co_return readinessFailure(*failure);
}

agents::ToolExecutor wrapLocalToolCall(LocalToolFunction function, std::shared_ptr<DAWFacade> facade)
{
    // A plain lambda handing its captures by value to the coroutine: coroutine lambdas must not
    // capture.
    return [function = std::move(function), facade = std::move(facade)](
               Json arguments, std::optional<SessionMemory> sessionMemory) {
        // Each call passes copies of the captured function and facade, so every run keeps its own.
        return runLocalTool(function, facade, std::move(arguments), std::move(sessionMemory));
    };
}

} // namespace tandrel::tools
