/*
 * Drives the serverCommand tool. It sends a prompt and the DAW's current session state to the
 * backend, runs the returned operations against the DAW, and reports the outcome as a ToolResult.
 * The tool is a single process-wide instance held in a slot: create makes it once and instance
 * looks it up. wrapServerToolCall returns an executor that calls runServerCommand, which uses
 * processDAWCommandWithYOXResponse for the request and CommandRunner for the operations. The
 * session pass records the request, reply, timings and fresh state along the way.
 * executeDAWCommand and processDAWCommand form a separate path that only asks the backend about a
 * named tool and returns its reply without running any operation.
 */
#include "agents/servercommand/TandrelApiServiceTool.h"

#include "agents/memory/SessionInfoBuilder.h"
#include "agents/runtime/SessionUsage.h"
#include "agents/servercommand/CommandRunner.h"
#include "agents/servercommand/ServerTextForms.h"
#include "agents/sessionpass/SessionPassImpl.h"
#include "agents/usage/SessionUsageImpl.h"
#include "api/client/YoxApiService.h"
#include "api/models/ServerCommandModels.h"

#include "core/errors/AppError.h"
#include "core/json/JsonCodec.h"
#include "core/log/LogService.h"
#include "core/log/StackTrace.h"

#include <chrono>
#include <exception>
#include <utility>
#include <vector>

namespace tandrel::agents {

namespace {

// data defaults to an empty object, so every result carries an object even when nothing is added.
ToolResult makeResult(std::string toolName, bool success, std::string message, Json data = Json::object())
{
    ToolResult result;
    result.toolName = std::move(toolName);
    result.success = success;
    result.message = std::move(message);
    result.data = std::move(data);
    return result;
}

// Function-local static: the unique_ptr owns the tool until resetInstance or program exit.
std::unique_ptr<TandrelApiServiceTool>& slot()
{
    static std::unique_ptr<TandrelApiServiceTool> instance;
    return instance;
}

// An absent cost or time becomes JSON null in records and results.
Json numberJson(const std::optional<api::Number>& number)
{
    return number ? number->toJson() : Json(nullptr);
}

// Used where a number is required: an absent cost or time counts as 0.0.
double numberOrZero(const std::optional<api::Number>& number)
{
    return number ? number->toDouble() : 0.0;
}

// Operations are given as their text forms, not as structured JSON.
Json operationTexts(const api::YOXResponse& response)
{
    Json texts = Json::array();
    for (const auto& operation : response.context.operations)
        texts.push_back(operation.toString());
    return texts;
}

// Null when the reply has no message list, and an empty array when the list is present but empty.
Json messageTexts(const api::YOXResponse& response)
{
    if (!response.messages)
        return nullptr;
    Json texts = Json::array();
    for (const auto& message : *response.messages)
        texts.push_back(message.toString());
    return texts;
}

Json contextJson(const api::YOXResponse& response)
{
    Json context = Json::object();
    context["message"] = response.context.message ? Json(*response.context.message) : Json(nullptr);
    context["operations"] = operationTexts(response);
    return context;
}

// The id of the request: the given one, else the memory's; logged either way.
std::optional<std::string> chooseSessionId(const std::optional<std::string>& given,
                                           const std::optional<SessionMemory>& sessionMemory)
{
    // A given id always wins, even an empty one. The memory's id is used only when none was given.
    std::optional<std::string> id = given;
    if (!id && sessionMemory)
        id = sessionMemory->sessionId;
    if (id)
        LogService::i("Using session ID for DAW command: " + *id);
    else
        LogService::w("No session ID available for DAW command");
    return id;
}

// joined({"a", "b"}, ", ") gives "a, b"; an empty list gives "".
std::string joined(const std::vector<std::string>& items, const std::string& separator)
{
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i)
            out += separator;
        out += items[i];
    }
    return out;
}

QCoro::Task<ToolResult> runServerCommand(std::shared_ptr<DAWFacade> facade, Json arguments,
                                         std::optional<SessionMemory> sessionMemory)
{
    LogService::i("Executing DAW command: serverCommand");
    // The guard avoids building the plain text when debug logging is off.
    if (LogService::enabled(LogLevel::debug))
        LogService::d("Parameters: " + plainText(arguments));

    // Before anything is sent: use before the container made the instance is an error.
    auto& tool = TandrelApiServiceTool::instance();
    auto& pass = SessionPassImpl::instance();

    // Taken before the request is sent. apiDuration thus covers the request including its
    // session-state build, and executionDuration also covers the operations and the snapshot
    // afterwards.
    const auto started = std::chrono::steady_clock::now();
    pass.updateServerRequestSent();
    // Only the memory's id is passed, so without a memory id the server cost below is not saved.
    const std::optional<std::string> memorySessionId = sessionMemory ? sessionMemory->sessionId : std::nullopt;
    // This call rethrows its errors, so a failed request ends the task with that exception and
    // none of the steps below run.
    const api::YOXResponse response =
        co_await tool.processDAWCommandWithYOXResponse(facade, arguments, memorySessionId, sessionMemory);
    pass.updateServerResponseReceived();
    const auto apiDuration = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);

    {
        // Messages here are role and content pairs, while the ToolResult carries their text forms.
        Json entry = Json::object();
        entry["thoughts"] = response.thoughts;
        entry["cost"] = numberJson(response.cost);
        entry["time"] = numberJson(response.time);
        entry["operations"] = operationTexts(response);
        if (response.messages) {
            Json messages = Json::array();
            for (const auto& message : *response.messages)
                messages.push_back(Json{{"role", std::string(enumName(message.role))}, {"content", message.content}});
            entry["messages"] = std::move(messages);
        } else {
            entry["messages"] = nullptr;
        }
        pass.addToSessionPass("response", std::move(entry));
    }

    // Each operation lands in one of the two lists through the callbacks, which capture them by
    // reference.
    std::vector<std::string> failures;
    std::vector<std::string> succeeded;
    pass.updateFunctionCallStart();
    co_await CommandRunner::runFromResponse(
        facade,
        [&failures](const std::string& type, const std::string& error) {
            LogService::e("❌ [" + type + "] failed: " + error);
            failures.push_back("[" + type + "] failed: " + error);
        },
        [](const std::string& type, double fraction) {
            LogService::i("Progress [" + type + "]: " + fractionText(fraction) + "%");
        },
        [&succeeded](const std::string& type, const Json&) {
            LogService::i("✅ [" + type + "] executed successfully");
            succeeded.push_back(type);
        },
        response);

    // The operations have run: trouble with the bookkeeping from here on is logged and the
    // outcome stands.
    try {
        pass.updateFunctionCallDone();
    } catch (const std::exception& e) {
        LogService::e("Failed to mark the end of serverCommand", errorText(e));
    }
    // When the snapshot fails, freshState stays empty and the memory keeps its previous session
    // state.
    std::optional<SessionState> freshState;
    std::optional<std::string> snapshotFailure;
    try {
        freshState = co_await SessionInfoBuilder::build(facade);
    } catch (...) {
        snapshotFailure = errorText(std::current_exception());
    }
    if (snapshotFailure)
        LogService::e("Failed to take the session state after serverCommand", snapshotFailure);

    // Without a memory, a default SessionMemory is used, so "sessionMemory" is present in both
    // result forms.
    const SessionMemory base = sessionMemory ? *sessionMemory : SessionMemory{};
    SessionMemory updated = freshState ? base.copyWith({.sessionState = *freshState}) : base.copyWith({});
    const auto executionDuration = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);
    try {
        // Recorded as null when the snapshot failed.
        pass.addToSessionPass("sessionState", freshState ? freshState->toJson() : Json(nullptr));
        pass.addToSessionPass("apiDuration", durationText(apiDuration));
        pass.addToSessionPass("executionDuration", durationText(executionDuration));
    } catch (const std::exception& e) {
        LogService::e("Failed to record serverCommand in the session pass", errorText(e));
    }

    // Success only when every operation succeeded: a partial run reported as done would hide
    // the failures, and reported as failed without saying what ran would invite a repeat.
    if (failures.empty() && !succeeded.empty()) {
        Json data = Json::object();
        data["context"] = contextJson(response);
        data["cost"] = numberJson(response.cost);
        data["time"] = numberJson(response.time);
        data["messages"] = messageTexts(response);
        data["sessionMemory"] = updated.toJson();
        // The reply's thoughts become the success message.
        co_return makeResult("serverCommand", true, response.thoughts, std::move(data));
    }

    Json data = Json::object();
    data["command"] = "serverCommand";
    data["params"] = arguments;
    data["apiResult"] = contextJson(response);
    data["thoughts"] = response.thoughts;
    data["completedOperations"] = succeeded;
    data["sessionMemory"] = updated.toJson();
    // The failure text joins every reported failure in the order they occurred.
    co_return makeResult("serverCommand", false, "Failed to execute command: " + joined(failures, ", "), std::move(data));
}

} // namespace

TandrelApiServiceTool::TandrelApiServiceTool(std::shared_ptr<api::YoxApiService> service,
                                             SessionUsageProvider sessionUsage)
    : m_service(std::move(service))
    , m_sessionUsage(std::move(sessionUsage))
{
}

// An existing instance is reported before a null service is checked, so the second create always
// fails on the first check.
TandrelApiServiceTool& TandrelApiServiceTool::create(std::shared_ptr<api::YoxApiService> service,
                                                     SessionUsageProvider sessionUsage)
{
    auto& instance = slot();
    if (instance)
        throw StateError("TandrelApiServiceTool instance is already initialized");
    if (!service)
        throw ArgumentError("TandrelApiServiceTool needs a YoxApiService");
    instance.reset(new TandrelApiServiceTool(std::move(service), std::move(sessionUsage)));
    return *instance;
}

// Throws StateError before create has run and again after resetInstance.
TandrelApiServiceTool& TandrelApiServiceTool::instance()
{
    auto& instance = slot();
    if (!instance)
        throw StateError("TandrelApiServiceTool is not initialized");
    return *instance;
}

bool TandrelApiServiceTool::hasInstance()
{
    return slot() != nullptr;
}

// Destroys the tool, so any reference obtained from instance() before this call must not be used
// afterwards.
void TandrelApiServiceTool::resetInstance()
{
    slot().reset();
}

SessionUsage& TandrelApiServiceTool::sessionUsage()
{
    // The provider is called on every use, so each call may return a different object.
    return m_sessionUsage ? m_sessionUsage() : SessionUsageImpl::instance();
}

QCoro::Task<ToolResult> TandrelApiServiceTool::executeDAWCommand(Json arguments,
                                                                 std::optional<SessionMemory> sessionMemory)
{
    // Malformed arguments and a "parameters" that is neither null nor an object throw. A missing
    // toolName, or missing or null parameters, instead return a failed result.
    if (!arguments.is_object())
        json::throwNotObject("arguments", arguments);
    auto toolName = json::optional<std::string>(arguments, "toolName");
    const Json* parameters = json::find(arguments, "parameters");
    if (parameters && !parameters->is_null() && !parameters->is_object())
        json::throwNotObject("parameters", *parameters);
    if (!toolName || !parameters || parameters->is_null()) {
        co_return makeResult("", false, "Missing required parameters: toolName and parameters are required", Json{{"providedParams", arguments}});
    }
    std::optional<std::string> sessionId = sessionMemory ? sessionMemory->sessionId : std::nullopt;
    Json parameterMap = *parameters;
    // Forwarded to the registered instance, so this throws StateError if create has not run.
    co_return co_await instance().processDAWCommand(std::move(parameterMap), std::move(sessionId),
                                                    std::move(sessionMemory), std::move(*toolName));
}

QCoro::Task<ToolResult> TandrelApiServiceTool::processDAWCommand(Json parameters, std::optional<std::string> sessionId,
                                                                 std::optional<SessionMemory> sessionMemory,
                                                                 std::string toolName)
{
    std::optional<std::string> failure;
    // Any exception from building, sending or logging becomes a failed result below instead of
    // propagating.
    try {
        api::YOXRequest request;
        request.prompt = "I want to execute command " + toolName + " with parameters: " + plainText(parameters);
        // Empty text when there is no memory; a memory without a session state gives "{}".
        request.state.sessionInfo = sessionMemory ? _formatSessionMemory(*sessionMemory) : std::string();
        request.sessionID = chooseSessionId(sessionId, sessionMemory);
        if (LogService::enabled(LogLevel::debug))
            LogService::d("API request: " + request.toString());

        const api::YOXResponse response = co_await m_service->processMessage(request);
        if (LogService::enabled(LogLevel::debug))
            LogService::d("API response: " + response.toString());
        LogService::i("DAW command processed by API: " + response.thoughts);

        Json data = Json::object();
        data["context"] = contextJson(response);
        data["cost"] = numberJson(response.cost);
        data["time"] = numberJson(response.time);
        data["messages"] = messageTexts(response);
        // This path leaves toolName empty in its results.
        co_return makeResult("", true, response.thoughts, std::move(data));
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    LogService::e("Failed to process DAW command through API", failure);
    // The failed result keeps the tool name and parameters so the caller can see what was asked.
    co_return makeResult("", false, "Failed to process DAW command through API: " + *failure, Json{{"error", *failure}, {"toolName", toolName}, {"parameters", parameters}});
}

std::string TandrelApiServiceTool::_formatSessionMemory(const SessionMemory& sessionMemory)
{
    if (!sessionMemory.sessionState) {
        LogService::w("No session state available in session memory");
        return "{}";
    }
    try {
        // If the state cannot be turned into JSON, an object holding the error text is sent
        // instead, so sessionInfo is JSON text on every return.
        return json::dumpSafe(sessionMemory.sessionState->toJson());
    } catch (const std::exception& e) {
        LogService::e("Error formatting session state", errorText(e));
        return json::dumpSafe(Json{{"error", "Error formatting session state: " + errorText(e)}});
    }
}

QCoro::Task<api::YOXResponse> TandrelApiServiceTool::processDAWCommandWithYOXResponse(
    std::shared_ptr<DAWFacade> facade, Json arguments, std::optional<std::string> sessionId,
    std::optional<SessionMemory> sessionMemory)
{
    std::optional<std::string> failure;
    // The exception is kept so it can be logged once after the handler and then rethrown
    // unchanged.
    std::exception_ptr error;
    try {
        if (!arguments.is_object())
            json::throwNotObject("arguments", arguments);
        auto& pass = SessionPassImpl::instance();
        auto prompt = json::optional<std::string>(arguments, "prompt");
        // The "prompt" argument when it is text; otherwise the whole arguments object as plain
        // text.
        const std::string promptText = prompt ? std::move(*prompt) : plainText(arguments);
        pass.addToSessionPass("prompt", promptText);

        // Built fresh from the facade for this request; the memory contributes only the session
        // id.
        const SessionState state = co_await SessionInfoBuilder::build(facade);
        const auto chosenId = chooseSessionId(sessionId, sessionMemory);
        pass.addToSessionPass("sessionId", chosenId ? Json(*chosenId) : Json(nullptr));

        api::YOXRequest request;
        request.prompt = promptText;
        request.state.sessionInfo = json::dumpSafe(state.toJson());
        request.sessionID = chosenId;
        api::YOXResponse response = co_await m_service->processMessage(request);

        if (LogService::enabled(LogLevel::debug)) {
            LogService::d("API Response for serverCommand: " + response.toString());
            std::string operations;
            for (const auto& operation : response.context.operations)
                operations += operation.toString() + "\n";
            LogService::d("API Response for serverCommand:\nThoughts: " + response.thoughts + "\nContext Message: "
                          + response.context.message.value_or("null") + "\nOperations Count: "
                          + std::to_string(response.context.operations.size()) + "\nOperations: " + operations
                          + "\nCost: " + plainText(numberJson(response.cost)) + "\nTime: "
                          + plainText(numberJson(response.time)));
        }

        // Keyed on the id passed in, not the memory fallback. A missing or empty id skips saving.
        if (sessionId && !sessionId->empty()) {
            Json record = Json::object();
            record["tool_name"] = "serverCommand";
            record["cost"] = numberOrZero(response.cost);
            record["time"] = numberOrZero(response.time);
            record["operation_count"] = response.context.operations.size();
            record["usage"] = response.usage && response.usage->json().is_object() ? response.usage->json()
                                                                                    : Json::object();
            // A failed save is only logged, and the reply is still returned.
            std::optional<std::string> saveFailure;
            try {
                co_await sessionUsage().saveSessionData(std::move(record), *sessionId, SessionDataType::serverCost);
            } catch (...) {
                saveFailure = errorText(std::current_exception());
            }
            if (saveFailure)
                LogService::e("Failed to save server cost", saveFailure);
        } else {
            LogService::w("Cannot save server cost: missing or empty sessionId");
        }

        if (LogService::enabled(LogLevel::debug)) {
            std::string types = "[";
            for (std::size_t i = 0; i < response.context.operations.size(); ++i) {
                if (i)
                    types += ", ";
                // An index outside the five known names is written as "null".
                const auto index = response.context.operations[i].anyOf.firstIndex();
                static constexpr const char* names[] = {"YOXSessionAction", "YOXTrackAction", "YOXBusAction",
                                                        "YOXApplicationAction", "YOXClickTrackAction"};
                types += index < std::size(names) ? names[index] : "null";
            }
            types += "]";
            const auto first = response.context.operations.empty() ? std::string("None")
                                                                   : response.context.operations.front().toString();
            LogService::d("ServerCommand Operations Details:\nOperations Types: " + types
                          + "\nFirst Operation Sample: " + first);
        }
        co_return response;
    } catch (...) {
        error = std::current_exception();
        failure = errorText(error);
    }
    LogService::e("Error processing DAW command through API", failure);
    // The caller receives the original exception with its type intact.
    std::rethrow_exception(error);
}

ToolExecutor wrapServerToolCall(std::shared_ptr<DAWFacade> facade)
{
    // The executor holds the facade's shared_ptr, keeping the facade alive for as long as the
    // executor exists.
    return [facade = std::move(facade)](Json arguments, std::optional<SessionMemory> sessionMemory) {
        return runServerCommand(facade, std::move(arguments), std::move(sessionMemory));
    };
}

} // namespace tandrel::agents
