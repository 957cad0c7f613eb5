#pragma once

#include "core/assets/AssetBundle.h"
#include "core/json/Json.h"
#include "daw/commands/CommandResult.h"
#include "daw/commands/ProgressCallback.h"
#include "protools/ptsl/CommandId.h"
#include "protools/ptsl/PTSLCommandResponse.h"
#include "protools/runner/ProToolsRunnerTimings.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tandrel {

// Carries out one Pro Tools request for the facade: a PTSL command through the bridge (polling
// long tasks), or one of our AppleScript files through osascript. Failures come back as results,
// never as exceptions. Stateless: every call stands alone.
class ProToolsCommandRunner {
public:
    // Where the AppleScript files live among the application's assets.
    static constexpr const char* assetFolder = "packages/daw/assets/scripts/protools/mac";

    // Sends a PTSL command and, on success, gives its response body decoded as JSON (an empty
    // object for an empty body). A completed CreateSession brings Pro Tools to the front and
    // gives that script's result instead. `operationName` begins every failure text.
    static QCoro::Task<CommandResult<Json>> runSDKCommand(ptsl::CommandId commandId, std::string requestBody,
                                                          ProgressCallback progress, std::string operationName);
    // runSDKCommand without the decoding: the trimmed response body as text, for answers large
    // enough to be read straight into records. Not for CreateSession.
    static QCoro::Task<CommandResult<std::string>> runSDKCommandText(ptsl::CommandId commandId,
                                                                     std::string requestBody,
                                                                     ProgressCallback progress,
                                                                     std::string operationName);

    // Runs an AppleScript asset with osascript, the arguments passed as data; on success gives
    // the script's trimmed standard output.
    static QCoro::Task<CommandResult<std::string>> runAppleScriptCommand(std::vector<std::string> arguments,
                                                                         ProgressCallback progress,
                                                                         std::string scriptFileName);

    // A response body as runSDKCommand gives it: an empty object for an empty body, else the
    // decoded JSON, or the failure "Failed to parse JSON: ...".
    static CommandResult<Json> decodeResponseBody(const std::string& trimmedBody);

    // Steps of runSDKCommand.
    static QCoro::Task<std::optional<ptsl::PTSLCommandResponse>>
    _executePTSLCommand(ptsl::CommandId commandId, ProgressCallback progress, std::string requestBody);
    static QCoro::Task<std::optional<ptsl::PTSLCommandResponse>>
    _pollForCompletion(std::int32_t lastProgress, std::string commandName, ProgressCallback progress,
                       std::string taskId);
    static double _normalizeProgress(std::int32_t percent);

    // Test seams: shorter waits, and another asset bundle (nullptr: the one beside the program).
    static ProToolsRunnerTimings timings();
    static void setTimings(ProToolsRunnerTimings timings);
    static void setAssetBundle(std::shared_ptr<AssetBundle> bundle);
};

} // namespace tandrel
