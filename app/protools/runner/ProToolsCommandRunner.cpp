/*
 * Runs Pro Tools commands over PTSL, and runs bundled AppleScripts through osascript.
 * runSDKCommand and runSDKCommandText send a request through _executePTSLCommand, which logs,
 * reports progress and hands an unfinished command that has a task id to _pollForCompletion. A
 * missing response or any status other than Completed becomes a failure result. One mutex-guarded
 * static holds the timing limits and the asset bundle for the whole process, so setTimings and
 * setAssetBundle affect every later call.
 */
#include "ProToolsCommandRunner.h"

#include "core/assets/AssetBundleImpl.h"
#include "core/async/Delay.h"
#include "core/errors/AppError.h"
#include "core/log/LogService.h"
#include "core/text/Utf8.h"
#include "protools/ptsl/GetTaskStatusRequestBody.h"
#include "protools/ptsl/PTSL.h"
#include "protools/ptsl/PtslJsonWriter.h"
#include "protools/runner/ProgramRunner.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <mutex>

namespace tandrel {

using ptsl::CommandId;
using ptsl::CommandStatusType;
using ptsl::PTSLCommandResponse;

namespace {

// The mutex guards both members, and each reader copies the value out under the lock.
struct RunnerSettings {
    std::mutex mutex;
    ProToolsRunnerTimings timings;
    std::shared_ptr<AssetBundle> assets;
};

RunnerSettings& settings()
{
    static RunnerSettings instance;
    return instance;
}

// The bundle is created on first use when none was set. A bundle given to setAssetBundle replaces
// this default, and setting a null bundle brings back a fresh default on the next call.
std::shared_ptr<AssetBundle> assetBundle()
{
    auto& s = settings();
    std::lock_guard lock(s.mutex);
    if (!s.assets)
        s.assets = std::make_shared<AssetBundleImpl>();
    return s.assets;
}

void report(const ProgressCallback& progress, double fraction)
{
    if (progress)
        progress(fraction);
}

// Strips leading and trailing ASCII white space, for example " ok\n" becomes "ok". Text made only
// of blanks gives an empty string, which decodeResponseBody turns into an empty object.
std::string trimmed(const std::string& text)
{
    constexpr const char* blanks = " \t\n\r\f\v";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// Joins items for the log line, for example a and b give "[a, b]", and an empty list gives "[]".
std::string listText(const std::vector<std::string>& items)
{
    std::string text = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += items[i];
    }
    return text + "]";
}

// Script names are ours and fixed; anything that could step out of the script folder is refused.
void requirePlainFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos
        || name.find('\\') != std::string::npos || name.find('\0') != std::string::npos)
        throw ArgumentError("Invalid script file name: " + name);
}

// Arguments reach osascript through the operating system's argument vector, which ends a text
// at NUL; a cut-short argument would silently change what the script does.
void requirePassableArguments(const std::vector<std::string>& arguments)
{
    for (const auto& argument : arguments) {
        if (argument.find('\0') != std::string::npos)
            throw ArgumentError("Script argument contains a NUL character");
        if (!isValidUtf8(argument))
            throw ArgumentError("Script argument is not valid UTF-8");
    }
}

// NoResponseReceived is not listed here. An immediate answer with that status is therefore handled
// as a failure, while during polling it is waited out.
bool isUnfinished(CommandStatusType status)
{
    return status == CommandStatusType::InProgress || status == CommandStatusType::Pending
        || status == CommandStatusType::Queued;
}

} // namespace

ProToolsRunnerTimings ProToolsCommandRunner::timings()
{
    auto& s = settings();
    std::lock_guard lock(s.mutex);
    return s.timings;
}

// Takes effect for commands started afterwards; a poll that is already running keeps its own copy.
void ProToolsCommandRunner::setTimings(ProToolsRunnerTimings timings)
{
    auto& s = settings();
    std::lock_guard lock(s.mutex);
    s.timings = timings;
}

void ProToolsCommandRunner::setAssetBundle(std::shared_ptr<AssetBundle> bundle)
{
    auto& s = settings();
    std::lock_guard lock(s.mutex);
    s.assets = std::move(bundle);
}

// Clamps the percentage to 0..1: -5 gives 0.0, 42 gives 0.42 and 150 gives 1.0.
double ProToolsCommandRunner::_normalizeProgress(std::int32_t percent)
{
    if (percent < 0)
        return 0.0;
    if (percent > 100)
        return 1.0;
    return percent / 100.0;
}

// Succeeds only when the final status is Completed. Otherwise the failure text carries the PTSL
// error JSON, or "null" when no response came back because of an exception or a polling timeout.
QCoro::Task<CommandResult<Json>> ProToolsCommandRunner::runSDKCommand(CommandId commandId, std::string requestBody,
                                                                      ProgressCallback progress,
                                                                      std::string operationName)
{
    const auto response = co_await _executePTSLCommand(commandId, progress, std::move(requestBody));
    if (!response || response->status != CommandStatusType::Completed) {
        LogService::e("ProTools: " + operationName + " failed");
        co_return CommandResult<Json>::failure(operationName + " failed with error: "
                                               + (response ? response->responseErrorJson : std::string("null")));
    }

    // For CreateSession the result is the trimmed output of the script that brings Pro Tools to
    // the front, not the PTSL body. A script failure replaces the command's success, and an empty
    // script result becomes an empty JSON string.
    if (commandId == CommandId::CreateSession) {
        const auto script = co_await runAppleScriptCommand({}, progress, "BringProToolsFrontMost.applescript");
        if (!script.isSuccess())
            co_return script.withoutValue<Json>();
        co_return CommandResult<Json>::success(script.result() ? Json(*script.result()) : Json(std::string()));
    }

    co_return decodeResponseBody(trimmed(response->responseBodyJson));
}

CommandResult<Json> ProToolsCommandRunner::decodeResponseBody(const std::string& body)
{
    // A blank body counts as success with an empty object.
    if (body.empty())
        return CommandResult<Json>::success(Json::object());
    try {
        return CommandResult<Json>::success(json::parse(body));
    } catch (const FormatError& error) {
        return CommandResult<Json>::failure(std::string("Failed to parse JSON: ") + error.what());
    }
}

// Uses the same success rule as runSDKCommand, but returns the trimmed body text unparsed and has
// no CreateSession step.
QCoro::Task<CommandResult<std::string>> ProToolsCommandRunner::runSDKCommandText(CommandId commandId,
                                                                               std::string requestBody,
                                                                               ProgressCallback progress,
                                                                               std::string operationName)
{
    const auto response = co_await _executePTSLCommand(commandId, progress, std::move(requestBody));
    if (!response || response->status != CommandStatusType::Completed) {
        LogService::e("ProTools: " + operationName + " failed");
        co_return CommandResult<std::string>::failure(operationName + " failed with error: "
                                                      + (response ? response->responseErrorJson
                                                                  : std::string("null")));
    }
    co_return CommandResult<std::string>::success(trimmed(response->responseBodyJson));
}

QCoro::Task<std::optional<PTSLCommandResponse>>
ProToolsCommandRunner::_executePTSLCommand(CommandId commandId, ProgressCallback progress, std::string requestBody)
{
    const std::string commandName(enumName(commandId));
    // HostReadyCheck skips the start and success info lines; its failures are still logged.
    const bool quiet = commandId == CommandId::HostReadyCheck;
    if (!quiet)
        LogService::i("PTSL: 🚀 Sending command: " + commandName);
    try {
        // A small fraction is reported before the request goes out. The response's own percentage
        // then replaces it, clamped by _normalizeProgress.
        report(progress, 0.01);
        auto response = ptsl::PTSL::instance().sendRequest(ptsl::commandNumber(commandId), requestBody);
        report(progress, _normalizeProgress(response.progress));

        if (isUnfinished(response.status)) {
            // Without a task id there is nothing to ask about: waiting would only burn the time limit.
            if (response.taskId.empty()) {
                LogService::e("❌ PTSL: Command " + commandName + " failed → answered "
                              + std::string(enumName(response.status)) + " without a task id"
                              + (response.responseErrorJson.empty() ? "" : ": " + response.responseErrorJson));
                co_return response;
            }
            // The poll is awaited inside the try, so an exception thrown while polling also ends
            // as std::nullopt.
            co_return co_await _pollForCompletion(response.progress, commandName, progress, response.taskId);
        }
        if (response.status == CommandStatusType::Completed) {
            report(progress, 1.0);
            if (!quiet)
                LogService::i("✅ PTSL: Command " + commandName + " completed.");
            co_return response;
        }
        // Any other immediate status, such as Failed, NoResponseReceived, WaitingForUserInput or
        // the bad-response kinds, is returned as it is. Callers see it as not Completed.
        LogService::e("❌ PTSL: Command " + commandName + " failed → " + response.responseErrorJson);
        co_return response;
    } catch (const std::exception& error) {
        LogService::e("❌ Exception during PTSL command: " + errorText(error));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<PTSLCommandResponse>>
ProToolsCommandRunner::_pollForCompletion(std::int32_t lastProgress, std::string commandName,
                                          ProgressCallback progress, std::string taskId)
{
    using Clock = std::chrono::steady_clock;
    // The timings are read once, so changing them mid-poll has no effect on this poll.
    const auto waits = timings();
    const auto start = Clock::now();
    LogService::i("🔁 Polling for task " + taskId + "...");

    // Each pass waits first and then asks, so the first status request goes out one pollInterval
    // after the initial answer. With a 10 s limit and a 1 s interval, roughly ten requests are
    // made before the timeout.
    while (std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start) <= waits.pollLimit) {
        co_await delay(waits.pollInterval);
        const auto body = ptsl::toCompactJson(ptsl::GetTaskStatusRequestBody::create(taskId));
        auto response = ptsl::PTSL::instance().sendRequest(ptsl::commandNumber(CommandId::GetTaskStatus), body);

        // Progress is reported only when the percentage changes. The starting value comes from the
        // initial response, so an unchanged value is not reported twice.
        if (response.progress != lastProgress)
            report(progress, std::clamp(response.progress, 0, 100) / 100.0);
        lastProgress = response.progress;

        switch (response.status) {
        case CommandStatusType::Queued:
        case CommandStatusType::Pending:
        case CommandStatusType::InProgress:
        // NoResponseReceived is waited out like the unfinished states until the time limit is
        // reached.
        case CommandStatusType::NoResponseReceived:
            continue;
        case CommandStatusType::Completed:
            report(progress, 1.0);
            LogService::i("✅ PTSL: Command " + commandName + " completed via polling.");
            co_return response;
        // Returned without Completed, so runSDKCommand turns this into a failure.
        case CommandStatusType::WaitingForUserInput:
            LogService::w("🛑 " + commandName + " requires user input.");
            co_return response;
        case CommandStatusType::Failed:
        case CommandStatusType::CompletedWithBadResponse:
        case CommandStatusType::FailedWithBadErrorResponse:
            LogService::e("❌ " + commandName + " failed: " + response.responseErrorJson);
            co_return response;
        }
    }
    LogService::e("⏱️ Timeout while polling for " + commandName);
    // A timeout yields std::nullopt, as an exception does, so the caller's failure text reads
    // "null" in both cases.
    co_return std::nullopt;
}

QCoro::Task<CommandResult<std::string>>
ProToolsCommandRunner::runAppleScriptCommand(std::vector<std::string> arguments, ProgressCallback progress,
                                             std::string scriptFileName)
{
    try {
        const std::string key = std::string(assetFolder) + "/" + scriptFileName;
        LogService::i("Executing AppleScript: " + key
                      + (arguments.empty() ? std::string() : " with args: " + listText(arguments)));
        requirePlainFileName(scriptFileName);
        requirePassableArguments(arguments);
        const std::string script = assetBundle()->loadText(key);
        report(progress, 0.1);

        // The script text is passed inline with -e, and "--" marks the end of osascript's own
        // options before the script arguments.
        std::vector<std::string> osascriptArguments{"-e", script, "--"};
        osascriptArguments.insert(osascriptArguments.end(), arguments.begin(), arguments.end());
        const auto outcome = co_await ProgramRunner::run("osascript", std::move(osascriptArguments),
                                                         timings().scriptTimeout);

        // Exit code and stderr are logged at debug level only. A crash or a nonzero code returns
        // stderr as the failure text.
        LogService::d("Script Exit code: " + std::to_string(outcome.exitCode));
        LogService::d("Script stderr: " + outcome.standardError);
        // A run ended by a signal has no meaningful exit code: it failed.
        if (outcome.crashed || outcome.exitCode != 0)
            co_return CommandResult<std::string>::failure("AppleScript execution failed: " + outcome.standardError);

        report(progress, 1.0);
        // Standard output is decoded as UTF-8 and trimmed by QString, which also removes Unicode
        // white space; "done\n" becomes "done".
        co_return CommandResult<std::string>::success(
            QString::fromUtf8(outcome.standardOutput.data(), static_cast<qsizetype>(outcome.standardOutput.size()))
                .trimmed()
                .toStdString());
    } catch (const std::exception& error) {
        // Any std::exception here becomes a logged failure result instead of leaving the
        // coroutine, including the ArgumentError from the name and argument checks.
        const std::string message = "AppleScript execution failed: " + errorText(error);
        LogService::e(message);
        co_return CommandResult<std::string>::failure(message);
    }
}

} // namespace tandrel
