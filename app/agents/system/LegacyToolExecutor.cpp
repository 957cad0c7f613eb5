/*
 * Handles a completed function-call item: runs the tool through AgentIntegrationImpl, sends its
 * output, then decides what the conversation does next. A successful transfer asks for a session
 * update, while a failed one and most other tools ask for a new response. Start-recording and
 * start-playback calls get no response request and instead save the session pass in the
 * background. Tools that change the session also tell every conversation to clear its history.
 * After the output is sent, later errors are only logged; an error before that is sent back as a
 * failed tool output, followed by a response request.
 */
#include "agents/system/LegacyToolExecutor.h"

#include "agents/sessionpass/SessionPassImpl.h"

#include "core/async/Detached.h"
#include "core/errors/AppError.h"
#include "core/log/LogService.h"
#include "core/log/StackTrace.h"

namespace tandrel::agents {

namespace {

// Sent after most outputs to ask the model for its next response.
const std::string responseCreate = R"({"type":"response.create"})";

// compare clamps the length, so a text shorter than the prefix simply gives false.
bool startsWith(const std::string& text, std::string_view prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

LegacyToolExecutor::LegacyToolExecutor(AgentIntegrationImpl& integration, std::shared_ptr<DAWFacade> facade,
                                       SessionPassImpl& sessionPass, AgentTracer& tracer,
                                       ClearConversationHistoryNotifier& notifier,
                                       OrchestratorAgentRepository& orchestratorRepository)
    : m_integration(integration), m_facade(std::move(facade)), m_sessionPass(sessionPass), m_tracer(tracer),
      m_notifier(notifier), m_orchestratorRepository(orchestratorRepository)
{
}

// After these tools the DAW session is a different one, so remembered conversation items no longer
// apply.
bool LegacyToolExecutor::isSessionResetTool(const std::string& name)
{
    return name == "createSession" || name == "saveSessionAs" || name == "openSession" || name == "openLastSession";
}

// Never raises: any error from run is logged here with a stack trace.
QCoro::Task<void> LegacyToolExecutor::handleFunctionCallDone(OpenAiItem item, SendFunction send,
                                                             SessionUpdateFunction sendSessionUpdate,
                                                             std::optional<std::string> subAgentSpanKey)
{
    std::string error;
    try {
        co_await run(std::move(item), std::move(send), std::move(sendSessionUpdate), std::move(subAgentSpanKey));
        co_return;
    } catch (const std::exception& e) {
        error = errorText(e);
    } catch (...) {
        error = errorText(std::current_exception());
    }
    LogService::e("Error executing function call", error, currentStackTrace());
}

void LegacyToolExecutor::reportOutput(const std::string& output, const std::optional<std::string>& subAgentSpanKey)
{
    // The orchestrator has no sub-agent span open for its own calls: reporting one would end
    // nothing, or end a span that is not this call's.
    if (subAgentSpanKey)
        m_tracer.onSubAgentToolExecutionCompleted(output, *subAgentSpanKey);
}

QCoro::Task<void> LegacyToolExecutor::run(OpenAiItem item, SendFunction send, SessionUpdateFunction sendSessionUpdate,
                                          std::optional<std::string> subAgentSpanKey)
{
    // A missing id or name becomes empty text rather than an error.
    const std::string callId = item.functionCallId.value_or("");
    const std::string name = item.name.value_or("");
    Json call = Json::object();
    call["call_id"] = callId;
    call["name"] = name;
    // The arguments stay the raw text of the item; the mapper below turns the call into a request.
    call["arguments"] = item.arguments.value_or("");
    Json wrapped = Json::object();
    wrapped["function_call"] = call;
    LogService::i("Function call completed: " + json::dumpSafe(wrapped));

    // Once the output has gone, trouble is only logged: every call id gets one answer.
    bool outputSent = false;
    std::string error;
    try {
        Json request = AgentConfigMapper::convertFunctionCallToToolRequest(call);
        LogService::i("Executing function call: " + name);
        // Arguments that are not an object, e.g. a JSON array, fail here before any tool runs, so
        // the error path sends a failed output.
        if (!request["arguments"].is_object())
            throw FormatError(std::string("The arguments are not a JSON object but ") +
                              json::typeName(request["arguments"]));
        Json arguments = request["arguments"];
        ToolResult result = co_await m_integration.executeTool(name, std::move(arguments));

        const std::string output = json::dumpSafe(AgentConfigMapper::convertToolResultToFunctionCallOutput(callId, result));
        // The session pass and the tracer are told before the send, and outputSent is set before
        // awaiting it, so a failing send does not lead to a second answer for this call id.
        m_sessionPass.updateFunctionCallResultSent();
        reportOutput(output, subAgentSpanKey);
        outputSent = true;
        co_await send(output);
        LogService::i("Function call result sent for: " + name);

        if (name == "transferAgents") {
            // did_transfer takes precedence over success when present, and a value that is not a
            // boolean counts as no transfer.
            bool transferred = result.success;
            if (result.data.is_object()) {
                auto it = result.data.find("did_transfer");
                if (it != result.data.end())
                    transferred = it->is_boolean() && it->get<bool>();
            }
            if (transferred) {
                LogService::i("Agent transfer successful, updating session");
                if (sendSessionUpdate)
                    co_await sendSessionUpdate(false);
            } else {
                LogService::w("Agent transfer failed, requesting new response");
                // A failed hand-over gets a response request instead of a session update.
                co_await send(responseCreate);
            }
            co_return;
        }
        // The clear notice goes out before any response request below.
        if (isSessionResetTool(name))
            m_notifier.notifyToClear();
        // These are prefix matches, so any name that begins with these words takes this path; the
        // save runs detached, and the call returns without a response request.
        if (startsWith(name, "startRecording") || startsWith(name, "startPlayback")) {
            runDetached(m_sessionPass.saveSessionPassAfterUserPrompt(m_facade));
            LogService::i("Skipping response request for local command: " + name);
            co_return;
        }
        // The stop instruction is added before the response request below.
        if (startsWith(name, "stopRecording"))
            m_orchestratorRepository.sendSystemMessage(recordingStopInstruction);
        co_await send(responseCreate);
        LogService::i("Response requested after normal function call");
        co_return;
    } catch (const std::exception& e) {
        error = errorText(e);
    } catch (...) {
        error = errorText(std::current_exception());
    }
    // An error after the output, such as a failed send or response request, must not produce a
    // second output for the same call id.
    if (outputSent) {
        LogService::e("Error after the function call result was sent for: " + name, error);
        co_return;
    }
    LogService::e("Error executing tool: " + name, error);
    ToolResult failed;
    failed.success = false;
    failed.message = "Error executing tool: " + error;
    failed.data = {{"error", error}, {"success", false}};
    // The failure output is built by the same mapper as a normal one, so it arrives as the answer
    // to this call.
    const std::string output = json::dumpSafe(AgentConfigMapper::convertToolResultToFunctionCallOutput(callId, failed));
    reportOutput(output, subAgentSpanKey);
    co_await send(output);
    LogService::i("Function call error sent for: " + name);
    // Requests a response so the model can react to the failure.
    co_await send(responseCreate);
}

} // namespace tandrel::agents
