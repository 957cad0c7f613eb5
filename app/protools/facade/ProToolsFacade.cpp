/*
 * Implements the connection and host operations of the Pro Tools facade. Each one runs a single
 * PTSL command or AppleScript file through ProToolsCommandRunner and reduces the answer to the
 * value the DAWFacade interface expects. registerConnection and isHostReady never report failure;
 * they report false, so their callers must test the value. Connection state lives in the
 * process-wide ptsl::PTSL instance.
 */
#include "ProToolsFacade.h"

#include "core/log/LogService.h"
#include "protools/ptsl/HostReadyCheckResponseBody.h"
#include "protools/ptsl/PTSL.h"
#include "protools/ptsl/PtslJsonWriter.h"
#include "protools/ptsl/RegisterConnectionRequestBody.h"
#include "protools/runner/ProToolsCommandRunner.h"

#include <utility>

namespace tandrel {

using ptsl::CommandId;

// Only stores the provider; nothing is contacted until init.
ProToolsFacade::ProToolsFacade(std::shared_ptr<DawAppSettingsProvider> settings)
    : m_settings(std::move(settings))
{
}

bool ProToolsFacade::init()
{
    // Prepares the shared PTSL instance, not this object, so the outcome is the same for anything
    // else using that instance.
    return ptsl::PTSL::instance().init();
}

QCoro::Task<CommandResult<bool>> ProToolsFacade::registerConnection(ProgressCallback onProgress)
{
    // The body is RegisterConnectionRequestBody::create's defaults, written as indented JSON.
    const auto result = co_await ProToolsCommandRunner::runSDKCommand(
        CommandId::RegisterConnection, ptsl::toIndentedJson(ptsl::RegisterConnectionRequestBody::create()),
        std::move(onProgress), "RegisterConnection");
    if (!result.isSuccess()) {
        // The connection controller reads false as a failed registration and tries again later.
        LogService::e("ProTools: Register connection failed → " + result.userError().value_or(""));
        co_return CommandResult<bool>::success(false);
    }
    // The session id is read from the PTSL instance only after the runner has succeeded.
    LogService::i("ProTools session initialized. Session ID → " + ptsl::PTSL::instance().getSessionId());
    co_return CommandResult<bool>::success(true);
}

QCoro::Task<CommandResult<bool>> ProToolsFacade::isHostReady(ProgressCallback onProgress)
{
    // The response message doubles as the request body.
    const auto result = co_await ProToolsCommandRunner::runSDKCommand(
        CommandId::HostReadyCheck, ptsl::toIndentedJson(ptsl::HostReadyCheckResponseBody::create()),
        std::move(onProgress), "HostReadyCheck");
    bool ready = false;
    // A failed command, an answer that is not an object, or an "is_host_ready" member that is
    // missing or not a boolean all give false. The result is always a success.
    if (result.isSuccess() && result.result() && result.result()->is_object()) {
        const auto member = result.result()->find("is_host_ready");
        ready = member != result.result()->end() && member->is_boolean() && member->get<bool>();
    }
    co_return CommandResult<bool>::success(ready);
}

QCoro::Task<CommandResult<std::string>> ProToolsFacade::getAudioEngine(ProgressCallback onProgress)
{
    // The script is run with no arguments.
    const auto result = co_await ProToolsCommandRunner::runAppleScriptCommand({}, std::move(onProgress),
                                                                              "GetEngine.applescript");
    if (!result.isSuccess())
        co_return CommandResult<std::string>::failure(result.error().value_or("Failed to get audio engine"));
    // A successful run with no answer text gives an empty string, not a failure.
    co_return CommandResult<std::string>::success(result.result().value_or(""));
}

} // namespace tandrel
